// The pattern compression of a text block against zlib on the same 73,000 characters of
// prose: compressing (index build and coding) and expanding. The sizes are reported as
// counters so that speed and ratio are read side by side, and each compression carries its
// time as a multiple of zlib at level 6 on the same bytes ("x_zlib6", timed in the same run).

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crypto/compress/compressed_file.h"
#include "crypto/compress/pattern_index.h"
#include "crypto/compress/text_compress.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/text/tstring.h"

namespace {

constexpr int TEXT_LEN = 73000;

// Prose from a fixed generator over a few hundred words, with punctuation and paragraphs.
std::string make_prose(size_t length = TEXT_LEN) {
    static const char* const words[] = {
        "the",      "of",       "and",      "to",        "in",      "a",        "is",        "that",      "for",
        "it",       "as",       "was",      "with",      "be",      "by",       "on",        "not",       "he",
        "this",     "are",      "or",       "his",       "from",    "at",       "which",     "but",       "have",
        "an",       "had",      "they",     "you",       "were",    "their",    "one",       "all",       "we",
        "can",      "her",      "has",      "there",     "been",    "if",       "more",      "when",      "will",
        "would",    "who",      "so",       "no",        "river",   "morning",  "stone",     "window",    "letter",
        "garden",   "winter",   "harbour",  "village",   "evening", "mountain", "journey",   "silence",   "answer",
        "market",   "kitchen",  "station",  "daughter",  "brother", "teacher",  "neighbour", "question",  "promise",
        "weather",  "distance", "remember", "consider",  "believe", "carried",  "whispered", "travelled", "returned",
        "gathered", "quietly",  "slowly",   "certainly", "perhaps", "although", "between",   "against",   "without",
        "through",  "beneath",  "yellow",   "narrow",    "ancient", "bright",   "heavy",     "gentle",    "careful",
        "strange",  "simple",   "copper",   "lantern",   "meadow",  "orchard",  "chapel",    "bridge",    "ferry",
        "crossing", "harvest",  "thunder"};
    const unsigned count = sizeof words / sizeof words[0];
    // The fixed seed makes every call give the same characters. Changing the seed, the word list
    // or the order of the draws changes the text, and with it the sizes and times reported, so
    // results from before and after no longer compare.
    unsigned state = 73000;
    auto next = [&state](unsigned m) {
        state = state * 1664525u + 1013904223u;
        // The low bits of a generator modulo 2^32 repeat in short cycles, so ten are dropped
        // before the remainder is taken. From 73000 the first state is 2265144935, shifted
        // 2212055, with remainder 13 by 14: the first sentence has 5 + 13 = 18 words.
        return (state >> 10) % m;
    };
    std::string out;
    while (out.size() < length) {
        const unsigned k = 5 + next(14);
        std::string sentence;
        for (unsigned i = 0; i < k; ++i) {
            if (i)
                sentence += next(9) ? " " : ", ";
            sentence += words[next(count)];
        }
        // Relies on every entry of the word list starting with a lower-case ASCII letter.
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
        sentence += next(7) ? ". " : ".\n\n";
        out += sentence;
    }
    // The loop stops after the sentence that reaches the length, so the surplus is cut, perhaps
    // within a word. The size is then exact, and a shorter text is a prefix of a longer one.
    out.resize(length);
    return out;
}

// zlib at level 6 over the bytes: the median of five timings, in seconds.
double zlib6_seconds(const std::string& bytes) {
    std::vector<Bytef> out(compressBound(bytes.size()));
    double t[5];
    for (double& one : t) {
        // compress2 reads this as the room available and overwrites it with the packed size, so it
        // is set again for each timing; left alone, the second call would be offered only the size
        // of the first result.
        uLongf out_len = out.size();
        const auto start = std::chrono::steady_clock::now();
        compress2(out.data(), &out_len, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 6);
        one = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(out.data());
    }
    // Sorting puts the median at index 2, so one or two timings disturbed by other work do not
    // move the result.
    std::sort(t, t + 5);
    return t[2];
}

// The total must cover exactly the iterations of this one call; the callers keep it in a local
// variable, since the library may call a benchmark several times with different iteration counts.
double seconds_each(const benchmark::State& state, double total) {
    return total / static_cast<double>(state.iterations());
}

TString as_text(const std::string& s) {
    TString t;
    // Goes through unsigned char so that a byte above 127 would become one unit of the same value
    // instead of being sign-extended.
    for (unsigned char c : s)
        t << static_cast<char16_t>(c);
    return t;
}

void BM_PatternCompress(benchmark::State& state) {
    prepare_sort(37500);
    const TString prose = as_text(make_prose());
    int out_len = 0;
    double total = 0;
    for (auto _ : state) {
        // compress_text replaces the text it is given, so each iteration needs a fresh copy. The
        // copy is made before the clock is read and so stays out of x_zlib6, though the
        // benchmark's own time includes it.
        TString work(prose);
        int saved = 0;
        const auto start = std::chrono::steady_clock::now();
        const char result = compress_text(work, '1', &saved);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(result);
        out_len = work.Length();
    }
    state.counters["in_chars"] = TEXT_LEN;
    state.counters["out_chars"] = out_len;
    // Generates the prose again, which gives the same bytes that were compressed above. The
    // yardstick is timed after the loop, so it adds nothing to the benchmark's own time.
    state.counters["x_zlib6"] = seconds_each(state, total) / zlib6_seconds(make_prose());
}
BENCHMARK(BM_PatternCompress)->Unit(benchmark::kMillisecond);

void BM_PatternExpand(benchmark::State& state) {
    prepare_sort(37500);
    TString packed = as_text(make_prose());
    compress_text(packed, '1', nullptr);
    for (auto _ : state) {
        // Expanding also works in place, so the packed text is copied each time, and that copy is
        // part of the time reported.
        TString work(packed);
        benchmark::DoNotOptimize(decompress_text(work));
    }
    // The packed length, comparable with out_chars of BM_PatternCompress, and not the length of
    // the expanded text.
    state.counters["out_chars"] = packed.Length();
}
BENCHMARK(BM_PatternExpand)->Unit(benchmark::kMillisecond);

void BM_ZlibCompress(benchmark::State& state) {
    const std::string prose = make_prose();
    std::vector<Bytef> out(compressBound(prose.size()));
    uLongf out_len = 0;
    for (auto _ : state) {
        out_len = out.size();
        // Z_BEST_COMPRESSION is level 9, so this time is not the level 6 yardstick behind x_zlib6.
        compress2(out.data(), &out_len, reinterpret_cast<const Bytef*>(prose.data()), prose.size(), Z_BEST_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["in_chars"] = TEXT_LEN;
    state.counters["out_chars"] = static_cast<double>(out_len);
}
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond);

void BM_ZlibExpand(benchmark::State& state) {
    const std::string prose = make_prose();
    std::vector<Bytef> packed(compressBound(prose.size()));
    uLongf packed_len = packed.size();
    // Packed once before the loop, so only uncompress is timed; packed_len goes in as the capacity
    // and comes out as the length to read.
    compress2(packed.data(), &packed_len, reinterpret_cast<const Bytef*>(prose.data()), prose.size(),
              Z_BEST_COMPRESSION);
    std::vector<Bytef> out(prose.size());
    for (auto _ : state) {
        uLongf out_len = out.size();
        uncompress(out.data(), &out_len, packed.data(), packed_len);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ZlibExpand)->Unit(benchmark::kMillisecond);

// A file of prose compressed into its ".zvc" file and expanded again by name, with the
// check of the result against its source that the compressor runs before it keeps a file.
constexpr size_t FILE_LEN = 512 * 1024;

struct TBenchFolder {
    std::filesystem::path path;
    TBenchFolder() {
        // The process id keeps benchmark programs running at the same time out of each other's
        // folder. Within one process the name repeats, which works because each benchmark removes
        // its folder when it ends.
        path = std::filesystem::temp_directory_path() / ("zelvane-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~TBenchFolder() { std::filesystem::remove_all(path); }
    std::u16string wide(const std::string& name) const {
        const std::string s = (path / name).string();
        return std::u16string(s.begin(), s.end());
    }
};

void write_prose_file(const TBenchFolder& folder) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before a caller reads it.
    std::ofstream(folder.path / "prose.txt", std::ios::binary) << make_prose(FILE_LEN);
}

void BM_FileCompress(benchmark::State& state) {
    prepare_sort(37500);
    TBenchFolder folder;
    write_prose_file(folder);
    double total = 0;
    for (auto _ : state) {
        // Takes away the previous result so that each iteration starts without one; done before
        // the clock is read, hence not counted in x_zlib6.
        std::filesystem::remove(folder.path / "prose_txt.zvc");
        int saved = 0;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(compress_file(folder.wide("prose.txt").c_str(), 1, &saved, nullptr, false));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["in_bytes"] = static_cast<double>(FILE_LEN);
    // Sets the whole file operation, reading and writing included, against zlib working purely in
    // memory on the same characters.
    state.counters["x_zlib6"] = seconds_each(state, total) / zlib6_seconds(make_prose(FILE_LEN));
    // Needs the file left by the last iteration; this form of file_size throws when there is none.
    // The folder goes only when the function returns.
    state.counters["out_bytes"] = static_cast<double>(std::filesystem::file_size(folder.path / "prose_txt.zvc"));
}
BENCHMARK(BM_FileCompress)->Unit(benchmark::kMillisecond);

void BM_FileExpand(benchmark::State& state) {
    prepare_sort(37500);
    TBenchFolder folder;
    write_prose_file(folder);
    compress_file(folder.wide("prose.txt").c_str(), 1, nullptr, nullptr, true);
    for (auto _ : state) {
        // Only the expanded file is removed, since the packed one is the input of every iteration.
        // The removal falls within the reported time.
        std::filesystem::remove(folder.path / "prose.txt");
        benchmark::DoNotOptimize(decompress_file(folder.wide("prose_txt.zvc").c_str(), nullptr));
    }
    state.counters["in_bytes"] = static_cast<double>(std::filesystem::file_size(folder.path / "prose_txt.zvc"));
}
BENCHMARK(BM_FileExpand)->Unit(benchmark::kMillisecond);

} // namespace

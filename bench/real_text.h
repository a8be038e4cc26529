#pragma once

// Real text for the benchmarks that pack: the machine's C headers, Python sources and manual
// pages (unpacked), in name order, repeated as needed. Text of one line repeated would
// deflate several times faster than documents do.

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Every file below the folders whose name ends with one of the suffixes, in name order.
inline std::vector<std::filesystem::path> text_sources() {
    namespace fs = std::filesystem;
    struct TTree {
        const char* folder;
        std::vector<std::string> endings;
    };
    const TTree trees[] = {{"/usr/include", {".h"}},
                           {"/usr/lib/python3", {".py"}},
                           {"/usr/lib/python3.11", {".py"}},
                           {"/usr/share/man", {".gz"}}};
    std::vector<fs::path> files;
    for (const TTree& t : trees) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(t.folder, fs::directory_options::skip_permission_denied, ec), end;
             it != end; it.increment(ec)) {
            if (ec || !it->is_regular_file(ec))
                continue;
            const std::string name = it->path().string();
            for (const std::string& e : t.endings)
                if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
                    files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A file's text, a manual page unpacked; empty when it cannot be read.
inline std::string text_of(const std::filesystem::path& file) {
    std::string out;
    gzFile in = gzopen(file.c_str(), "rb"); // reads a file that is not packed as it is
    if (!in)
        return out;
    char piece[1 << 16];
    for (int n; (n = gzread(in, piece, sizeof piece)) > 0;)
        out.append(piece, static_cast<size_t>(n));
    gzclose(in);
    return out;
}

// n bytes of text handed to put(bytes, size) in pieces.
template <class TPut> void real_text(size_t n, const TPut& put) {
    const std::vector<std::filesystem::path> sources = text_sources();
    size_t done = 0;
    while (done < n) {
        const size_t before = done;
        for (const std::filesystem::path& f : sources) {
            std::string text = text_of(f);
            text.resize(std::min(text.size(), n - done));
            put(text.data(), text.size());
            done += text.size();
            if (done == n)
                break;
        }
        if (done == before) { // no text on this machine: lines, as a last resort
            for (size_t i = 0; done < n; ++i) {
                std::string line = "Line " + std::to_string(i) + " of the benchmark text, with no text to read.\n";
                line.resize(std::min(line.size(), n - done));
                put(line.data(), line.size());
                done += line.size();
            }
        }
    }
}

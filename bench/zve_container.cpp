// Encrypting and decrypting a large file in a .zve container, beside a plain copy, gzip -6,
// pigz -6 (on every core, when it is installed) and openssl's AES-256-CTR over the same file.
// Each result carries its time as a multiple of the plain copy ("x_copy"), of gzip -6
// ("x_gzip6"), of pigz -6 ("x_pigz6"), of AES-256-CTR ("x_aes") and of the same job on one
// core ("x_one_core", the engine with a single worker), each yardstick timed in the same run
// (the median of three; one run for the one-core job), and the peak memory of the process so
// far ("peak_MiB": run one benchmark per process to read it for that one).
//
// The compressible file is real text: the machine's C headers, Python sources and manual
// pages (unpacked), in name order, repeated as needed. Text of one line repeated would
// deflate several times faster than documents do. The random file is noise. The files are
// 256 MiB; ZELVANE_BENCH_MIB sets another size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "bench/real_text.h"
#include "crypto/container/container.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/worker_pool.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

size_t bench_bytes() {
    const char* mib = std::getenv("ZELVANE_BENCH_MIB");
    const long n = mib ? std::atol(mib) : 256;
    return static_cast<size_t>(n > 0 ? n : 256) << 20;
}

void write_real_text(const std::string& path, size_t n) {
    std::ofstream out(path, std::ios::binary);
    real_text(n, [&out](const char* bytes, size_t size) { out.write(bytes, static_cast<std::streamsize>(size)); });
}

struct TWorkArea {
    std::string dir;
    std::string noise_file;
    std::string text_file;
    TWorkArea() {
        std::string pattern = (fs::temp_directory_path() / "zve-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        noise_file = dir + "/noise.bin";
        text_file = dir + "/text.txt";
        const size_t n = bench_bytes();
        std::vector<char> block(1 << 20);
        uint64_t x = 0x243F6A8885A308D3ull;
        std::ofstream a(noise_file, std::ios::binary);
        for (size_t done = 0; done < n; done += block.size()) {
            for (auto& c : block) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                c = static_cast<char>(x >> 24);
            }
            a.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        write_real_text(text_file, n);
    }
    ~TWorkArea() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    const std::string& file(bool compressible) const { return compressible ? text_file : noise_file; }
};

TWorkArea& area() {
    static TWorkArea work;
    return work;
}

TString wide(const std::string& s) {
    TString out;
    out.CopyFromUtf8(s.data(), static_cast<int>(s.size()));
    return out;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs a program directly (no shell), its output into out_path.
bool run(const std::vector<std::string>& args, const std::string& out_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double plain_copy(bool compressible) {
    const std::string target = area().dir + "/copy.bin";
    fs::remove(target);
    const auto start = Clock::now();
    fs::copy_file(area().file(compressible), target);
    const double t = seconds_since(start);
    fs::remove(target);
    return t;
}

double copy_time(bool compressible) {
    static double t[2] = {0, 0};
    if (t[compressible] == 0)
        t[compressible] = plain_copy(compressible);
    return t[compressible];
}

double gzip6(bool compressible) {
    const auto start = Clock::now();
    if (!run({"gzip", "-6", "-c", area().file(compressible)}, "/dev/null"))
        return -1;
    return seconds_since(start);
}

double pigz6(bool compressible) {
    const auto start = Clock::now();
    if (!run({"pigz", "-6", "-c", area().file(compressible)}, "/dev/null"))
        return -1;
    return seconds_since(start);
}

double aes256ctr(bool compressible) {
    // A fixed throw-away key: only the speed is of interest here.
    const std::string key(64, 'a'), iv(32, 'b');
    const auto start = Clock::now();
    if (!run({"openssl", "enc", "-aes-256-ctr", "-K", key, "-iv", iv, "-in", area().file(compressible)}, "/dev/null"))
        return -1;
    return seconds_since(start);
}

// The median of three timings of a yardstick, taken once per kind of file.
double median3(double (*measure)(bool), bool compressible) {
    double t[3];
    for (double& one : t)
        one = measure(compressible);
    std::sort(t, t + 3);
    return t[1];
}

double gzip_time(bool compressible) {
    static double t[2] = {0, 0};
    if (t[compressible] == 0)
        t[compressible] = median3(gzip6, compressible);
    return t[compressible];
}

double pigz_time(bool compressible) {
    static double t[2] = {0, 0};
    if (t[compressible] == 0)
        t[compressible] = median3(pigz6, compressible);
    return t[compressible];
}

double aes_time(bool compressible) {
    static double t[2] = {0, 0};
    if (t[compressible] == 0)
        t[compressible] = median3(aes256ctr, compressible);
    return t[compressible];
}

void finish(benchmark::State& state, bool compressible, double total) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench_bytes()));
    const double each = total / static_cast<double>(state.iterations());
    state.counters["x_copy"] = each / copy_time(compressible);
    state.counters["x_gzip6"] = each / gzip_time(compressible);
    state.counters["x_aes"] = each / aes_time(compressible);
    if (const double pigz = pigz_time(compressible); pigz > 0)
        state.counters["x_pigz6"] = each / pigz;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

const char16_t* const KEY = u"Bench-Key_2026!";

// One encrypt of the file on `workers` cores; the container's path into `container` (kept).
double encrypt_once(bool compressible, unsigned workers, std::string& container) {
    plat::os::set_worker_count(workers);
    TString none, from = wide(area().file(compressible)), key(KEY), err;
    const auto start = Clock::now();
    const bool ok = encrypt_file(none, from, key, 'S', true, err, true, nullptr);
    const double t = seconds_since(start);
    plat::os::set_worker_count(std::nullopt);
    container = ok ? native_path(from) : std::string();
    return ok ? t : -1;
}

double decrypt_once(const std::string& container, unsigned workers) {
    const std::string out = area().dir + "/out";
    fs::remove_all(out);
    fs::create_directories(out);
    plat::os::set_worker_count(workers);
    TString target = wide(out), enc = wide(container), k(KEY), err;
    const auto start = Clock::now();
    const bool ok = decrypt_file(target, enc, k, true, err, nullptr);
    const double t = seconds_since(start);
    plat::os::set_worker_count(std::nullopt);
    fs::remove_all(out);
    return ok ? t : -1;
}

// The same job on one core, timed once per kind of file in this run.
double one_core_encrypt(bool compressible) {
    static double t[2] = {0, 0};
    if (t[compressible] == 0) {
        std::string container;
        t[compressible] = encrypt_once(compressible, 1, container);
        fs::remove(container);
    }
    return t[compressible];
}

double one_core_decrypt(bool compressible, const std::string& container) {
    static double t[2] = {0, 0};
    if (t[compressible] == 0)
        t[compressible] = decrypt_once(container, 1);
    return t[compressible];
}

void BM_PlainCopy(benchmark::State& state) {
    const bool compressible = state.range(0) != 0;
    double total = 0;
    for (auto _ : state) {
        const double t = plain_copy(compressible);
        state.SetIterationTime(t);
        total += t;
    }
    finish(state, compressible, total);
}

void BM_Encrypt(benchmark::State& state) {
    const bool compressible = state.range(0) != 0;
    ERASE_passes = 1;
    double total = 0;
    for (auto _ : state) {
        std::string container;
        const double t = encrypt_once(compressible, plat::os::worker_count(), container);
        if (t < 0) {
            state.SkipWithError("encryption failed");
            return;
        }
        fs::remove(container);
        state.SetIterationTime(t);
        total += t;
    }
    finish(state, compressible, total);
    state.counters["x_one_core"] = total / static_cast<double>(state.iterations()) / one_core_encrypt(compressible);
}

void BM_Decrypt(benchmark::State& state) {
    const bool compressible = state.range(0) != 0;
    std::string container;
    if (encrypt_once(compressible, plat::os::worker_count(), container) < 0) {
        state.SkipWithError("encryption failed");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double t = decrypt_once(container, plat::os::worker_count());
        if (t < 0) {
            state.SkipWithError("decryption failed");
            return;
        }
        state.SetIterationTime(t);
        total += t;
    }
    finish(state, compressible, total);
    state.counters["x_one_core"] =
        total / static_cast<double>(state.iterations()) / one_core_decrypt(compressible, container);
    fs::remove(container);
}

void BM_Gzip6(benchmark::State& state) {
    const bool compressible = state.range(0) != 0;
    double total = 0;
    for (auto _ : state) {
        const double t = gzip6(compressible);
        if (t < 0) {
            state.SkipWithError("gzip did not run");
            return;
        }
        state.SetIterationTime(t);
        total += t;
    }
    finish(state, compressible, total);
}

void BM_Pigz6(benchmark::State& state) {
    const bool compressible = state.range(0) != 0;
    double total = 0;
    for (auto _ : state) {
        const double t = pigz6(compressible);
        if (t < 0) {
            state.SkipWithError("pigz is not installed");
            return;
        }
        state.SetIterationTime(t);
        total += t;
    }
    finish(state, compressible, total);
}

void BM_OpensslAes256Ctr(benchmark::State& state) {
    const bool compressible = state.range(0) != 0;
    double total = 0;
    for (auto _ : state) {
        const double t = aes256ctr(compressible);
        if (t < 0) {
            state.SkipWithError("openssl did not run");
            return;
        }
        state.SetIterationTime(t);
        total += t;
    }
    finish(state, compressible, total);
}

// Argument 0: incompressible, 1: compressible.
BENCHMARK(BM_PlainCopy)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encrypt)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decrypt)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gzip6)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pigz6)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpensslAes256Ctr)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

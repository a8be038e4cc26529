// Whole encryptions beside the tools a user would otherwise reach for, timed alternately in
// the same run so that a busy machine slows both alike:
//  - a tree of many small files (the machine's documentation, copied without its links)
//    encrypted, beside `tar c | gzip -6` of the same tree;
//  - 256 MiB of real text encrypted, beside `zstd -T0 -3`;
//  - the same text encrypted by a process of its own (this program, started again to encrypt
//    the one file), so that its start, its exit and the freeing of its memory are counted as
//    they are for `zstd -T0 -3`;
//  - that container decrypted to a file, beside `zstd -dc` to a file, the decrypt run as a
//    process of its own as zstd is; and beside `zstd -dc` followed by `sync`, since the
//    decrypt flushes its output to the disk before it takes its name; and, in the same rounds,
//    beside the disk's own floor: as many bytes written from memory to a new file in the same
//    folder and flushed to the disk ("ratio_floor", "floor_ms", "cores_floor").
// Each result is the median of ZELVANE_BENCH_ROUNDS rounds (5 unless set). It reports "ratio"
// (our median over the yardstick's), the cores each kept busy ("cores": CPU time over wall
// time; "cores_yardstick" likewise), the CPU time of ours over the yardstick's ("cpu_ratio")
// and the machine's one-minute load average when it began ("load"). ZELVANE_BENCH_MIB sets
// another size of text; ZELVANE_BENCH_TREE another tree.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "bench/doc_tree.h"
#include "bench/real_text.h"
#include "crypto/container/container.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char16_t* const KEY = u"Bench-Key_2026!";

size_t env_number(const char* name, size_t fallback) {
    const char* text = std::getenv(name);
    const long n = text ? std::atol(text) : 0;
    return n > 0 ? static_cast<size_t>(n) : fallback;
}

TString wide(const std::string& s) {
    TString out;
    out.CopyFromUtf8(s.data(), static_cast<int>(s.size()));
    return out;
}

// Wall time and the CPU time of this process and of its finished children.
struct TTimes {
    double wall = 0, own = 0, children = 0;
    static double cpu(const rusage& u) {
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    static TTimes now() {
        rusage self{}, kids{};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &kids);
        return {std::chrono::duration<double>(Clock::now().time_since_epoch()).count(), cpu(self), cpu(kids)};
    }
};

// One timed job: its wall time and the cores it kept busy (own and children's CPU time).
struct TRun {
    double wall = -1, cores = 0;
};

TRun timed(const std::function<bool()>& job) {
    const TTimes a = TTimes::now();
    const bool ok = job();
    const TTimes b = TTimes::now();
    if (!ok)
        return {};
    const double wall = b.wall - a.wall;
    return {wall, (b.own - a.own + b.children - a.children) / wall};
}

// Runs programs joined by pipes (no shell), the first reading stdin_path, the last writing
// out_path; true when every one of them exits with 0.
bool pipeline(const std::vector<std::vector<std::string>>& commands, const std::string& stdin_path,
              const std::string& out_path) {
    std::vector<pid_t> pids;
    int in_fd = -1;
    bool ok = true;
    for (size_t i = 0; i < commands.size(); ++i) {
        int pipe_fds[2] = {-1, -1};
        const bool last = i + 1 == commands.size();
        if (!last && pipe(pipe_fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (in_fd >= 0)
            posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
        else if (!stdin_path.empty())
            posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
        if (last)
            posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        else
            posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        std::vector<char*> argv;
        for (const auto& a : commands[i])
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        ok = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 && ok;
        posix_spawn_file_actions_destroy(&actions);
        if (in_fd >= 0)
            close(in_fd);
        if (!last) {
            close(pipe_fds[1]);
            in_fd = pipe_fds[0];
        }
        if (pid > 0)
            pids.push_back(pid);
    }
    for (const pid_t pid : pids) {
        int status = 0;
        ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

struct TWorkArea {
    std::string dir, tree, text;
    TWorkArea() {
        std::string pattern = (fs::temp_directory_path() / "zve-speed-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        tree = dir + "/doc";
        (void)copy_tree(doc_tree_source(), tree);
        text = dir + "/text.txt";
        std::ofstream out(text, std::ios::binary);
        real_text(env_number("ZELVANE_BENCH_MIB", 256) << 20,
                  [&out](const char* bytes, size_t size) { out.write(bytes, static_cast<std::streamsize>(size)); });
    }
    ~TWorkArea() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TWorkArea& area() {
    static TWorkArea work;
    return work;
}

// Encrypts path (kept) into its container, whose path goes into container.
bool encrypt(const std::string& path, std::string& container) {
    TString none, from = wide(path), key(KEY), err;
    if (!encrypt_file(none, from, key, 'S', true, err, true, nullptr))
        return false;
    container = native_path(from);
    return true;
}

bool decrypt(const std::string& container, const std::string& out) {
    TString target = wide(out), enc = wide(container), key(KEY), err;
    return decrypt_file(target, enc, key, true, err, nullptr);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A yardstick run in the same rounds as the main one, reported under its own name.
struct TFurther {
    std::string name;
    std::function<TRun()> run;
    std::vector<double> wall, cores;
};

// Runs ours and the yardsticks alternately, each after its own preparation (untimed), and
// reports the medians.
void alternate(benchmark::State& state, const std::function<TRun()>& ours, const std::function<TRun()>& yardstick,
               std::vector<TFurther> further = {}) {
    double load = 0;
    (void)getloadavg(&load, 1);
    std::vector<double> own_wall, own_cores, yard_wall, yard_cores;
    const size_t rounds = env_number("ZELVANE_BENCH_ROUNDS", 5);
    for (auto _ : state) {
        for (size_t i = 0; i < rounds; ++i) {
            const TRun a = ours();
            const TRun b = yardstick();
            if (a.wall < 0 || b.wall < 0) {
                state.SkipWithError(a.wall < 0 ? "the engine failed" : "the yardstick did not run");
                return;
            }
            own_wall.push_back(a.wall);
            own_cores.push_back(a.cores);
            yard_wall.push_back(b.wall);
            yard_cores.push_back(b.cores);
            for (TFurther& f : further) {
                const TRun c = f.run();
                if (c.wall < 0) {
                    state.SkipWithError(("the yardstick " + f.name + " did not run").c_str());
                    return;
                }
                f.wall.push_back(c.wall);
                f.cores.push_back(c.cores);
            }
        }
        state.SetIterationTime(median(own_wall));
    }
    for (const TFurther& f : further) {
        state.counters["ratio_" + f.name] = median(own_wall) / median(f.wall);
        state.counters[f.name + "_ms"] = median(f.wall) * 1000;
        state.counters["cores_" + f.name] = median(f.cores);
    }
    state.counters["ratio"] = median(own_wall) / median(yard_wall);
    state.counters["cores"] = median(own_cores);
    state.counters["yardstick_ms"] = median(yard_wall) * 1000;
    state.counters["cores_yardstick"] = median(yard_cores);
    // On a machine busier than its cores, CPU time says more than wall time: "cpu_ratio" is
    // ours over the yardstick's.
    state.counters["cpu_ratio"] = median(own_wall) * median(own_cores) / (median(yard_wall) * median(yard_cores));
    state.counters["load"] = load;
}

void BM_TreeEncryptVsTarGzip6(benchmark::State& state) {
    ERASE_passes = 1;
    const TWorkArea& work = area();
    const std::string tar_out = work.dir + "/doc.tar.gz";
    alternate(
        state,
        [&] {
            std::string container;
            const TRun r = timed([&] { return encrypt(work.tree, container); });
            fs::remove(container);
            return r;
        },
        [&] {
            const TRun r = timed([&] {
                return pipeline({{"tar", "-C", work.dir, "-c", "doc"}, {"gzip", "-6"}}, "", tar_out);
            });
            fs::remove(tar_out);
            return r;
        });
}

// The yardstick of the text encrypts: `zstd -T0 -3` of the text, its output removed after.
TRun zstd3(const TWorkArea& work) {
    const std::string zst = work.dir + "/text.zst";
    const TRun r = timed([&] { return pipeline({{"zstd", "-T0", "-3", "-q", "-c"}}, work.text, zst); });
    fs::remove(zst);
    return r;
}

void BM_TextEncryptVsZstd3(benchmark::State& state) {
    const TWorkArea& work = area();
    alternate(
        state,
        [&] {
            std::string container;
            const TRun r = timed([&] { return encrypt(work.text, container); });
            fs::remove(container);
            return r;
        },
        [&] { return zstd3(work); });
}

// Started as `bench_encrypt_speed --encrypt-one <file>`, the program encrypts that file
// (keeping it), prints the container's path and exits.
constexpr const char* ENCRYPT_ONE = "--encrypt-one";

void BM_TextEncryptProcessVsZstd3(benchmark::State& state) {
    const TWorkArea& work = area();
    const std::string told = work.dir + "/container-path";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    alternate(
        state,
        [&] {
            const TRun r = timed([&] { return pipeline({{self, ENCRYPT_ONE, work.text}}, "", told); });
            std::string container;
            std::getline(std::ifstream(told), container);
            if (!container.empty())
                fs::remove(container);
            return r;
        },
        [&] { return zstd3(work); });
}

// The disk's floor for writing `bytes` out: a new file in `folder` written from memory (read
// in beforehand, untimed, and let go of after, so that the decrypt's process is not forked
// from one holding it) and flushed to the disk.
TRun disk_floor(const std::string& folder, const std::string& source) {
    std::vector<char> bytes(static_cast<size_t>(fs::file_size(source)));
    std::ifstream(source, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::string path = folder + "/floor";
    const TRun r = timed([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        bool ok = true;
        constexpr size_t PIECE = size_t{1} << 20;
        for (size_t at = 0; ok && at < bytes.size(); at += PIECE) {
            const size_t n = std::min(PIECE, bytes.size() - at);
            ok = ::write(fd, bytes.data() + at, n) == static_cast<ssize_t>(n);
        }
        ok = ::fdatasync(fd) == 0 && ok;
        return ::close(fd) == 0 && ok;
    });
    fs::remove(path);
    return r;
}

// The text's container decrypted to a file by a process of its own, beside `zstd -dc` to a
// file; with `sync` set, the yardstick is followed by sync, since our decrypt flushes its
// output to the disk before it takes its name and zstd does not. The disk's own floor runs
// in the same rounds, writing the text into the folder the decrypt writes to.
void text_decrypt_vs_zstd_dc(benchmark::State& state, bool sync) {
    const TWorkArea& work = area();
    const std::string zst = work.dir + "/text.zst", out = work.dir + "/out", plain = work.dir + "/plain.txt";
    std::string container;
    if (!encrypt(work.text, container) || !pipeline({{"zstd", "-T0", "-3", "-q", "-c"}}, work.text, zst)) {
        state.SkipWithError("cannot make the inputs");
        return;
    }
    alternate(
        state,
        [&] {
            fs::remove_all(out);
            fs::create_directories(out);
            const TRun r = timed([&] { return in_child([&] { return decrypt(container, out); }); });
            fs::remove_all(out);
            return r;
        },
        [&] {
            const TRun r = timed([&] {
                return pipeline({{"zstd", "-dc", "-q"}}, zst, plain) &&
                       (!sync || pipeline({{"sync"}}, "", "/dev/null"));
            });
            fs::remove(plain);
            return r;
        },
        {{"floor",
          [&] {
              fs::remove_all(out);
              fs::create_directories(out);
              const TRun r = disk_floor(out, work.text);
              fs::remove_all(out);
              return r;
          },
          {},
          {}}});
    fs::remove(container);
    fs::remove(zst);
}

void BM_TextDecryptVsZstdDc(benchmark::State& state) { text_decrypt_vs_zstd_dc(state, false); }
void BM_TextDecryptVsZstdDcSync(benchmark::State& state) { text_decrypt_vs_zstd_dc(state, true); }

BENCHMARK(BM_TreeEncryptVsTarGzip6)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextEncryptVsZstd3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextEncryptProcessVsZstd3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDecryptVsZstdDc)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDecryptVsZstdDcSync)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == ENCRYPT_ONE) {
        std::string container;
        if (!encrypt(argv[2], container))
            return 1;
        std::printf("%s\n", container.c_str());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

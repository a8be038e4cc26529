// Unpacking trees: a folder of many small files decrypted beside tar -xzf of the same tree
// followed by sync, and archives of deep paths extracted beside unzip. The machine may be busy
// with other work, so each job and its yardstick are timed alternately in the same run and
// the result is given as their ratio ("x_tar_sync", "x_unzip", the median of the rounds). The
// tree's decrypt runs as a program started afresh, as tar is ("x_tar_sync"), and in the same
// rounds in a forked copy of this process ("x_tar_sync_fork") and in this process
// ("x_tar_sync_in_process"). Each reports the cores it kept busy (CPU time over wall time:
// "cores", "cores_fork", "cores_in_process", "cores_tar"); the cores the engine was allowed
// ("workers") and the machine's one-minute load average when it began ("load") stand beside.
//
// The tree is a copy of the machine's /usr/share/doc, regular files and folders only (links
// left out); ZELVANE_BENCH_TREE names another folder to copy. The deep archives hold one file
// 2,100 folders deep (which extraction must refuse at once) and 4,000 files 121 folders deep.
// A merge of the tree over itself stands beside tar -xzf over its own extraction + sync
// ("x_tar_sync" of BM_MergeTree). TMPDIR chooses the disk the work area is on.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "bench/doc_tree.h"
#include "crypto/container/container.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/zip_file.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Rounds of each job and its yardstick: ZELVANE_BENCH_ROUNDS, 3 unless set.
int rounds() {
    const char* text = std::getenv("ZELVANE_BENCH_ROUNDS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 3;
}
const char16_t* const KEY = u"Bench-Key_2026!";

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TString wide(const std::string& s) {
    TString out;
    out.CopyFromUtf8(s.data(), static_cast<int>(s.size()));
    return out;
}

// Runs a program directly (no shell), its output thrown away; true when it exits with 0.
bool run(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct TArea {
    std::string dir;
    TArea() {
        std::string pattern = (fs::temp_directory_path() / "unpack-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    ~TArea() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TArea& area() {
    static TArea a;
    return a;
}

struct TTree {
    std::string source; // the copied tree, kept to be encrypted
    std::string container;
    std::string tarball;
    size_t files = 0, folders = 0;
    bool ok = false;
};

TTree& doc_tree() {
    static TTree t = [] {
        TTree tree;
        tree.source = area().dir + "/doc";
        const TTreeCount copied = copy_tree(doc_tree_source(), tree.source);
        tree.files = copied.files;
        tree.folders = copied.folders;
        tree.tarball = area().dir + "/doc.tgz";
        if (!run({"tar", "-czf", tree.tarball, "-C", area().dir, "doc"}))
            return tree;
        const std::string copy = area().dir + "/enc/doc";
        fs::create_directories(copy);
        fs::copy(tree.source, copy, fs::copy_options::recursive);
        ERASE_passes = 1;
        TString none, path = wide(copy), key(KEY), err;
        tree.ok = encrypt_file(none, path, key, 'S', true, err, true, nullptr);
        tree.container = native_path(path);
        return tree;
    }();
    return t;
}

// The CPU time of this process and of the children waited for so far.
double cpu_so_far() {
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        total += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                 static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// One timed job: its wall time (below 0 when it failed) and the cores it kept busy.
struct TRun {
    double wall = -1, cores = 0;
};

TRun timed(const std::function<bool()>& job) {
    const double cpu = cpu_so_far();
    const auto start = Clock::now();
    const bool ok = job();
    const double wall = seconds_since(start);
    return ok ? TRun{wall, (cpu_so_far() - cpu) / wall} : TRun{};
}

bool decrypt_into(const std::string& container, const std::string& out) {
    TString target = wide(out), enc = wide(container), k(KEY), err;
    if (decrypt_file(target, enc, k, true, err, nullptr))
        return true;
    const std::string why = native_path(err);
    std::fprintf(stderr, "the decrypt into %s failed: %s\n", out.c_str(), why.c_str());
    return false;
}

// Started as `bench_folder_decrypt --decrypt-one <container> <folder>`, the program decrypts
// the container into the folder and exits, as a program of its own started afresh.
constexpr const char* DECRYPT_ONE = "--decrypt-one";

// How our decrypt is run: as a program started afresh (as tar is), in a forked copy of this
// process, or in this process.
enum class TWay { Program, Fork, InProcess };

TRun decrypt_tree(const TTree& tree, TWay way) {
    const std::string out = area().dir + "/out";
    fs::remove_all(out);
    fs::create_directories(out);
    const auto job = [&] { return decrypt_into(tree.container, out); };
    TRun r;
    if (way == TWay::InProcess)
        r = timed(job);
    else if (way == TWay::Fork)
        r = timed([&] { return in_child(job); });
    else
        r = timed([&] { return run({fs::read_symlink("/proc/self/exe").string(), DECRYPT_ONE, tree.container, out}); });
    fs::remove_all(out);
    return r;
}

TRun tar_and_sync(const TTree& tree) {
    const std::string out = area().dir + "/tar";
    fs::remove_all(out);
    fs::create_directories(out);
    const TRun r = timed([&] { return run({"tar", "-xzf", tree.tarball, "-C", out}) && run({"sync"}); });
    fs::remove_all(out);
    return r;
}

// The timings of one way of running a job, round by round, beside the yardstick's.
struct TSeries {
    std::vector<double> wall, ratio, cores;
    void Add(const TRun& r, const TRun& yardstick) {
        wall.push_back(r.wall), ratio.push_back(r.wall / yardstick.wall), cores.push_back(r.cores);
    }
};

void BM_DecryptTree(benchmark::State& state) {
    TTree& tree = doc_tree();
    if (!tree.ok) {
        state.SkipWithError("the tree could not be prepared");
        return;
    }
    double load = 0;
    (void)getloadavg(&load, 1);
    TSeries program, forked, in_process, tar;
    for (auto _ : state) {
        for (int i = 0; i < rounds(); ++i) {
            const TRun a = decrypt_tree(tree, TWay::Program);
            const TRun y = tar_and_sync(tree);
            const TRun f = decrypt_tree(tree, TWay::Fork);
            const TRun p = decrypt_tree(tree, TWay::InProcess);
            if (a.wall < 0 || f.wall < 0 || p.wall < 0 || y.wall < 0) {
                state.SkipWithError("a decrypt or the yardstick failed");
                return;
            }
            program.Add(a, y), forked.Add(f, y), in_process.Add(p, y), tar.Add(y, y);
        }
        state.SetIterationTime(median(program.wall));
    }
    state.counters["files"] = static_cast<double>(tree.files);
    state.counters["folders"] = static_cast<double>(tree.folders);
    state.counters["ours_s"] = median(program.wall);
    state.counters["tar_sync_s"] = median(tar.wall);
    state.counters["x_tar_sync"] = median(program.ratio);
    state.counters["x_tar_sync_fork"] = median(forked.ratio);
    state.counters["x_tar_sync_in_process"] = median(in_process.ratio);
    state.counters["cores"] = median(program.cores);
    state.counters["cores_fork"] = median(forked.cores);
    state.counters["cores_in_process"] = median(in_process.cores);
    state.counters["cores_tar"] = median(tar.cores);
    state.counters["workers"] = plat::os::worker_count();
    state.counters["load"] = load;
}

// A merge: the tree decrypted again over the tree already there, every file a namesake that is
// replaced, beside tar -xzf over its own earlier extraction followed by sync. Both start from
// the same folder, made untimed; TMPDIR puts the work area on the disk to be measured.
TRun merge_tree(const TTree& tree) {
    const std::string out = area().dir + "/merge";
    fs::remove_all(out);
    fs::create_directories(out);
    if (!decrypt_into(tree.container, out))
        return {};
    const TRun r = timed([&] {
        return run({fs::read_symlink("/proc/self/exe").string(), DECRYPT_ONE, tree.container, out});
    });
    fs::remove_all(out);
    return r;
}

TRun tar_over_tar_and_sync(const TTree& tree) {
    const std::string out = area().dir + "/tar-merge";
    fs::remove_all(out);
    fs::create_directories(out);
    if (!run({"tar", "-xzf", tree.tarball, "-C", out}))
        return {};
    const TRun r = timed([&] { return run({"tar", "-xzf", tree.tarball, "-C", out}) && run({"sync"}); });
    fs::remove_all(out);
    return r;
}

void BM_MergeTree(benchmark::State& state) {
    TTree& tree = doc_tree();
    if (!tree.ok) {
        state.SkipWithError("the tree could not be prepared");
        return;
    }
    TSeries merge, tar;
    for (auto _ : state) {
        for (int i = 0; i < rounds(); ++i) {
            const TRun m = merge_tree(tree);
            const TRun y = tar_over_tar_and_sync(tree);
            if (m.wall < 0 || y.wall < 0) {
                state.SkipWithError("the merge or the yardstick failed");
                return;
            }
            merge.Add(m, y), tar.Add(y, y);
        }
        state.SetIterationTime(median(merge.wall));
    }
    state.counters["files"] = static_cast<double>(tree.files);
    state.counters["ours_s"] = median(merge.wall);
    state.counters["tar_sync_s"] = median(tar.wall);
    state.counters["x_tar_sync"] = median(merge.ratio);
}

std::string repeat(const std::string& part, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += part;
    return s;
}

// An archive of `count` small files at `depth` folders below the top, made by the library.
std::string deep_archive(const std::string& name, size_t count, size_t depth) {
    const std::string path = area().dir + "/" + name;
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    static const char content[] = "a small file\n";
    const std::string folders = repeat("d/", depth);
    for (size_t i = 0; za && i < count; ++i) {
        zip_source_t* source = zip_source_buffer(za, content, sizeof content - 1, 0);
        if (!source || zip_file_add(za, (folders + "f" + std::to_string(i)).c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
            return {};
    }
    return za && zip_close(za) == 0 ? path : std::string();
}

double ours_extract(const std::string& archive, bool& ok) {
    const std::string out = area().dir + "/zout";
    fs::remove_all(out);
    fs::create_directories(out);
    const auto start = Clock::now();
    plat::zip::TZipFile zip;
    ok = zip.Open(archive, plat::zip::TZipFile::TMode::Read) && zip.ExtractAll(out);
    const double t = seconds_since(start);
    fs::remove_all(out);
    return t;
}

double unzip_extract(const std::string& archive, bool& ok) {
    const std::string out = area().dir + "/uout";
    fs::remove_all(out);
    fs::create_directories(out);
    const auto start = Clock::now();
    ok = run({"unzip", "-qq", "-o", archive, "-d", out});
    const double t = seconds_since(start);
    fs::remove_all(out);
    return t;
}

// Argument: the depth; 2,100 makes one file that extraction refuses, 121 makes 4,000 files.
void BM_DeepArchive(benchmark::State& state) {
    const auto depth = static_cast<size_t>(state.range(0));
    const bool refused = depth > 1000;
    const std::string archive = deep_archive("deep" + std::to_string(depth) + ".zip", refused ? 1 : 4000, depth);
    if (archive.empty()) {
        state.SkipWithError("the archive could not be made");
        return;
    }
    std::vector<double> ours, yard, ratio;
    for (auto _ : state) {
        for (int i = 0; i < rounds(); ++i) {
            bool ok = false, unzip_ok = false;
            const double a = ours_extract(archive, ok);
            const double b = unzip_extract(archive, unzip_ok);
            if (ok == refused) {
                state.SkipWithError(refused ? "the deep archive was not refused" : "the extraction failed");
                return;
            }
            ours.push_back(a), yard.push_back(b), ratio.push_back(a / b);
        }
        state.SetIterationTime(median(ours));
    }
    state.counters["ours_s"] = median(ours);
    state.counters["unzip_s"] = median(yard);
    state.counters["x_unzip"] = median(ratio);
}

} // namespace

BENCHMARK(BM_DeepArchive)->Arg(2100)->Arg(121)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptTree)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeTree)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == DECRYPT_ONE)
        return decrypt_into(argv[2], argv[3]) ? 0 : 1;
    // `--encrypt-one <folder>` makes the container of a folder (kept), for a decrypt-one of its
    // own to be looked at with other tools (strace -c, perf).
    if (argc == 3 && std::string(argv[1]) == "--encrypt-one") {
        TString none, path = wide(argv[2]), key(KEY), err;
        return encrypt_file(none, path, key, 'S', true, err, true, nullptr) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

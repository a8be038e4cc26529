// Unpacking trees: a folder of many small files decrypted beside tar -xzf of the same tree
// followed by sync, and archives of deep paths extracted beside unzip. The machine may be busy
// with other work, so each job and its yardstick are timed alternately in the same run and
// the result is given as their ratio ("x_tar_sync", "x_unzip", the median of the rounds), with
// the cores the engine was allowed ("cores").
//
// The tree is a copy of the machine's /usr/share/doc, regular files and folders only (links
// left out); ZELVANE_BENCH_TREE names another folder to copy. The deep archives hold one file
// 2,100 folders deep (which extraction must refuse at once) and 4,000 files 121 folders deep.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

constexpr int ROUNDS = 3;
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

// Regular files and folders of from, copied below to; links and special files left out.
void copy_tree(const fs::path& from, const fs::path& to, size_t& files, size_t& folders) {
    fs::create_directories(to);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(from, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        const fs::path target = to / fs::relative(it->path(), from, ec);
        if (fs::is_directory(st)) {
            fs::create_directories(target, ec);
            ++folders;
        } else if (fs::is_regular_file(st) && fs::copy_file(it->path(), target, ec)) {
            ++files;
        }
    }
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
        const char* from = std::getenv("ZELVANE_BENCH_TREE");
        tree.source = area().dir + "/doc";
        copy_tree(from ? from : "/usr/share/doc", tree.source, tree.files, tree.folders);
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

double decrypt_tree(const TTree& tree) {
    const std::string out = area().dir + "/out";
    fs::remove_all(out);
    fs::create_directories(out);
    TString target = wide(out), enc = wide(tree.container), k(KEY), err;
    const auto start = Clock::now();
    const bool ok = decrypt_file(target, enc, k, true, err, nullptr);
    const double t = seconds_since(start);
    fs::remove_all(out);
    return ok ? t : -1;
}

double tar_and_sync(const TTree& tree) {
    const std::string out = area().dir + "/tar";
    fs::remove_all(out);
    fs::create_directories(out);
    const auto start = Clock::now();
    const bool ok = run({"tar", "-xzf", tree.tarball, "-C", out}) && run({"sync"});
    const double t = seconds_since(start);
    fs::remove_all(out);
    return ok ? t : -1;
}

void BM_DecryptTree(benchmark::State& state) {
    TTree& tree = doc_tree();
    if (!tree.ok) {
        state.SkipWithError("the tree could not be prepared");
        return;
    }
    std::vector<double> ours, yard, ratio;
    for (auto _ : state) {
        for (int i = 0; i < ROUNDS; ++i) {
            const double a = decrypt_tree(tree);
            const double b = tar_and_sync(tree);
            if (a < 0 || b < 0) {
                state.SkipWithError("a decrypt or the yardstick failed");
                return;
            }
            ours.push_back(a), yard.push_back(b), ratio.push_back(a / b);
        }
        state.SetIterationTime(median(ours));
    }
    state.counters["files"] = static_cast<double>(tree.files);
    state.counters["folders"] = static_cast<double>(tree.folders);
    state.counters["ours_s"] = median(ours);
    state.counters["tar_sync_s"] = median(yard);
    state.counters["x_tar_sync"] = median(ratio);
    state.counters["cores"] = plat::os::worker_count();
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
        for (int i = 0; i < ROUNDS; ++i) {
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

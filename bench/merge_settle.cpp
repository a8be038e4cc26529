// The start's settle of a merge a kill cut off, beside the merge itself: a folder of many small
// files (ZELVANE_BENCH_FILES, 20,000 unless set, in folders of 500) is decrypted back into
// itself, each file replacing its namesake; that merge is the yardstick. Then the same merge is
// killed half way through its moves, and the next start's sweep puts the folder back. Both run
// in a forked copy of this process, round by round in the same run, so a busy machine weighs on
// both alike; "x_merge" is the settle's time over the merge's (the median of the rounds).
// ZELVANE_BENCH_ROUNDS sets the number of rounds (3).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_faults.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const char16_t* const KEY = u"Bench-Key_2026!";
constexpr const char* UNZIP = ".zelvane-unzip-";

int env_number(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : fallback;
}

TString wide(const std::string& s) {
    TString out;
    out.CopyFromUtf8(s.data(), static_cast<int>(s.size()));
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct TArea {
    std::string dir;
    TArea() {
        std::string pattern = (fs::temp_directory_path() / "settle-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        ::setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    }
    ~TArea() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The user's folder, made anew before each run: every file is a namesake the merge replaces.
void make_folder(const std::string& top, int files) {
    fs::remove_all(top);
    for (int i = 0; i < files; ++i) {
        const std::string sub = top + "/part" + std::to_string(i / 500);
        if (i % 500 == 0)
            fs::create_directories(sub);
        std::ofstream(sub + "/file" + std::to_string(i) + ".txt") << "the user's file " << i << '\n';
    }
}

// Ends the process, as a kill would, at the merge's nth move out of its private folder.
class TKillAtMove : public plat::os::TFileFaults {
public:
    explicit TKillAtMove(int n) : n_(n) { plat::os::set_file_faults(this); }
    unsigned before_rename(const std::string& from, const std::string&) override {
        if (from.find(UNZIP) != std::string::npos && ++moves_ == n_)
            ::_exit(0);
        return 0;
    }

private:
    int n_;
    int moves_ = 0;
};

bool work_folder_left(const std::string& top) {
    for (const auto& entry : fs::directory_iterator(top))
        if (entry.path().filename().string().rfind(UNZIP, 0) == 0)
            return true;
    return false;
}

bool merge_back(const std::string& container, const std::string& into) {
    TString target = wide(into), enc = wide(container), key(KEY), err;
    return decrypt_file(target, enc, key, true, err, nullptr);
}

double timed(const std::function<bool()>& job) {
    const auto start = Clock::now();
    const bool ok = job();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return ok ? wall : -1;
}

void BM_SettleBesideMerge(benchmark::State& state) {
    const TArea area;
    const int files = env_number("ZELVANE_BENCH_FILES", 20000);
    const std::string top = area.dir + "/folder";
    make_folder(top, files);
    ERASE_passes = 1;
    TString none, path = wide(top), key(KEY), err;
    if (!encrypt_file(none, path, key, 'S', true, err, true, nullptr)) {
        state.SkipWithError("the folder could not be encrypted");
        return;
    }
    const std::string container = native_path(path);
    std::vector<double> merge, settle, ratio;
    for (auto _ : state) {
        make_folder(top, files);
        const double merged = timed([&] { return in_child([&] { return merge_back(container, area.dir); }); });
        make_folder(top, files);
        (void)in_child([&] {
            TKillAtMove kill(files / 2);
            return merge_back(container, area.dir);
        });
        const double settled = timed([&] { return in_child([] { return sweep_work_files() >= 0; }); });
        if (merged <= 0 || settled <= 0 || work_folder_left(top)) {
            state.SkipWithError("a run failed, or the settle left the hidden folder");
            return;
        }
        merge.push_back(merged), settle.push_back(settled), ratio.push_back(settled / merged);
    }
    state.counters["files"] = files;
    state.counters["merge_s"] = median(merge);
    state.counters["settle_s"] = median(settle);
    state.counters["x_merge"] = median(ratio);
}

} // namespace

// Rounds: ZELVANE_BENCH_ROUNDS, 3 unless set.
BENCHMARK(BM_SettleBesideMerge)
    ->Unit(benchmark::kSecond)
    ->Iterations(env_number("ZELVANE_BENCH_ROUNDS", 3))
    ->UseRealTime();

// A result reaches the disk before its source goes: every file of the output is flushed, it is
// moved into place and the folder that holds the new name is flushed, and only then is the
// source (or the container) erased. The file layer's seam records the order of flushes,
// renames and removals as they are asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;

struct TEvent {
    char what; // 'o' open, 'w' write, 's' flush to disk, 'r' rename, 'd' remove
    std::string path;
    std::string to;
};

// Records the calls and lets every one of them succeed.
class TRecordingFiles : public plat::os::TFileFaults {
public:
    TRecordingFiles() : previous_(plat::os::set_file_faults(this)) {}
    ~TRecordingFiles() override { plat::os::set_file_faults(previous_); }
    TRecordingFiles(const TRecordingFiles&) = delete;
    TRecordingFiles& operator=(const TRecordingFiles&) = delete;

    unsigned before_open(const std::string& path, std::string_view) override { return note({'o', path, {}}); }
    size_t before_write(const std::string& path, size_t n) override {
        note({'w', path, {}});
        return n;
    }
    unsigned before_sync(const std::string& path) override { return note({'s', path, {}}); }
    unsigned before_rename(const std::string& from, const std::string& to) override { return note({'r', from, to}); }
    unsigned before_remove(const std::string& path) override { return note({'d', path, {}}); }

    std::vector<TEvent> events;

private:
    unsigned note(TEvent e) {
        events.push_back(std::move(e));
        return 0;
    }
    plat::os::TFileFaults* previous_;
};

bool under(const std::string& path, const std::string& root) { return path == root || path.rfind(root + "/", 0) == 0; }

// Where the erase of the source begins: the open for its first overwrite (a write to the
// source, or its flush, rename or removal, whichever comes first). Reading it does not count.
size_t first_touch(const std::vector<TEvent>& events, const std::string& source) {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].what != 'o' && under(events[i].path, source)) {
            size_t at = i;
            while (at > 0 && !(events[at].what == 'o' && events[at].path == events[i].path))
                --at;
            return events[at].what == 'o' && events[at].path == events[i].path ? at : i;
        }
    return events.size();
}

std::string parent_of(const std::string& path) { return fs::path(path).parent_path().string(); }

// What a path of the finished output tells of its way there, from the events before `erase`:
// the name it had at each event (renames of it or of a folder above it undone, newest first).
struct TTrack {
    bool content_flushed = false; // a flush of the file or folder under the name it had then
    size_t last_flush = SIZE_MAX; // the latest such flush
    size_t last_entry = SIZE_MAX; // the latest entry made in it (a file opened or a name moved in)
};

TTrack track(const std::vector<TEvent>& events, const std::string& path, size_t erase) {
    TTrack t;
    std::string name = path;
    for (size_t i = events.size(); i-- > 0;) {
        const TEvent& e = events[i];
        if (i < erase) {
            if (e.what == 's' && e.path == name && t.last_flush == SIZE_MAX) {
                t.content_flushed = true;
                t.last_flush = i;
            }
            if ((e.what == 'o' || e.what == 'r') && t.last_entry == SIZE_MAX &&
                parent_of(e.what == 'r' ? e.to : e.path) == name)
                t.last_entry = i;
        }
        if (e.what == 'r' && under(name, e.to))
            name = e.path + name.substr(e.to.size());
    }
    return t;
}

// Every file of the output is flushed, and every folder that holds any of it (the one the
// output went to included) is flushed after its last new entry, all before `erase`.
void expect_durable_before(const std::vector<TEvent>& events, const std::string& output, size_t erase) {
    ASSERT_LT(erase, events.size()) << "the source was not erased";
    std::vector<std::string> paths{output};
    if (fs::is_directory(output))
        for (const auto& e : fs::recursive_directory_iterator(output))
            paths.push_back(e.path().string());
    for (const std::string& path : paths) {
        const TTrack t = track(events, path, erase);
        EXPECT_TRUE(t.content_flushed) << "not flushed before the erase: " << path;
    }
    paths.push_back(parent_of(output));
    for (const std::string& path : paths) {
        if (!fs::is_directory(path))
            continue;
        const TTrack t = track(events, path, erase);
        EXPECT_TRUE(t.last_entry == SIZE_MAX || (t.last_flush != SIZE_MAX && t.last_flush > t.last_entry))
            << "the folder is not flushed after its last new entry: " << path;
    }
}

struct TCase {
    const char* what;
    bool folder;
    bool packed; // repetitive content goes through the ZIP step
};

const TCase CASES[] = {
    {"file, stored", false, false},
    {"file, packed", false, true},
    {"folder", true, true},
};

void make_source(const TTempDir& dir, const TCase& c) {
    const auto bytes = c.packed ? repetitive(200000) : noise(70000);
    if (!c.folder) {
        write_bytes(dir / "a.bin", bytes);
        return;
    }
    fs::create_directories(dir / "a.bin/inner/deeper");
    write_bytes(dir / "a.bin/one.txt", bytes);
    write_bytes(dir / "a.bin/inner/two.txt", noise(5000));
    write_bytes(dir / "a.bin/inner/deeper/three.txt", repetitive(300));
}

using SyncOrderTest = ZveTest;

TEST_F(SyncOrderTest, EncryptFlushesTheContainerBeforeTheSourceIsErased) {
    for (const TCase& c : CASES) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        make_source(dir, c);
        TString path = wide(dir / "a.bin"), key(KEY), err;
        TRecordingFiles files;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        ASSERT_FALSE(exists(dir / "a.bin"));
        expect_durable_before(files.events, dir / "a_bin.zve", first_touch(files.events, dir / "a.bin"));
    }
}

TEST_F(SyncOrderTest, DecryptFlushesTheResultBeforeTheContainerIsErased) {
    for (const TCase& c : CASES) {
        for (bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (replacing ? ", replacing" : ""));
            TTempDir dir;
            make_source(dir, c);
            TString path = wide(dir / "a.bin"), key(KEY), err;
            ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
            if (replacing) {
                write_bytes(dir / "a.bin", noise(10, 7));
                ui_->answers.push_back(mb::IDYES); // replace the existing one
            }
            TRecordingFiles files;
            TString none, k(KEY);
            ASSERT_TRUE(decrypt_file(none, path, k, false, err, nullptr)) << narrow(err);
            ASSERT_FALSE(exists(dir / "a_bin.zve"));
            expect_durable_before(files.events, dir / "a.bin", first_touch(files.events, dir / "a_bin.zve"));
        }
    }
}

} // namespace

// Moving a file or folder into a container erases the original, and only what is the
// original's alone: a file that has another name (a hard link) loses only the name that was
// moved, and a name that is no UTF-8 is erased like any other. Each result tells truthfully
// what became of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/erase/secure_erase.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

using MoveNames = ZveTest;

void link_to(const fs::path& existing, const fs::path& name) {
    ASSERT_EQ(::link(existing.c_str(), name.c_str()), 0) << name;
}

// The data of a file held open from before: after the erase it is what is left on the disk.
std::vector<unsigned char> held_bytes(int fd) {
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    std::vector<unsigned char> out(static_cast<size_t>(st.st_size));
    EXPECT_EQ(::pread(fd, out.data(), out.size(), 0), static_cast<ssize_t>(out.size()));
    return out;
}

std::string replaced(std::string text, const std::string& what, const std::string& by) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

const std::string KEPT = " (only this name was removed: its contents stay under another name of the same file)\n";

struct TCase {
    const char* what;
    const char* source; // below the work folder: "src" is a folder, anything else a file
    std::function<void(const fs::path& dir)> make;
    std::vector<std::string> untouched;   // other names: not a byte of them changes
    std::vector<std::string> overwritten; // their data is overwritten before the name goes
    std::string told;                     // what the run says stays ({dir}: the work folder)
    std::vector<std::string> back;        // what the container gives back, byte for byte
};

const TCase CASES[] = {
    {"a folder holding a name of a file outside it",
     "src",
     [](const fs::path& d) {
         write_text(d / "outside.txt", "the data of another folder");
         write_text(d / "src/keep.txt", "the folder's own");
         fs::create_directories(d / "src/hl");
         link_to(d / "outside.txt", d / "src/hl/inside.txt");
     },
     {"outside.txt"},
     {"src/keep.txt"},
     "   hl/inside.txt" + KEPT,
     {"src/keep.txt", "src/hl/inside.txt"}},
    {"a folder holding both names of a file",
     "src",
     [](const fs::path& d) {
         write_text(d / "src/a.txt", "one file, two names");
         fs::create_directories(d / "src/sub");
         link_to(d / "src/a.txt", d / "src/sub/b.txt");
     },
     {},
     {"src/a.txt"},
     "",
     {"src/a.txt", "src/sub/b.txt"}},
    {"a single file with a second name beside it",
     "report.txt",
     [](const fs::path& d) {
         write_text(d / "report.txt", "a report filed twice");
         link_to(d / "report.txt", d / "report-copy.txt");
     },
     {"report-copy.txt"},
     {},
     "   {dir}/report.txt" + KEPT,
     {"report.txt"}},
    {"a folder holding a name that is no UTF-8",
     "src",
     [](const fs::path& d) {
         write_text(d / "src/caf\xE9.txt", "a Latin-1 name");
         write_text(d / "src/plain.txt", "plain");
     },
     {},
     {"src/caf\xE9.txt", "src/plain.txt"},
     "",
     {"src/caf\xE9.txt", "src/plain.txt"}},
    {"a name that is no UTF-8 with another name outside",
     "src",
     [](const fs::path& d) {
         write_text(d / "outside.txt", "kept outside");
         fs::create_directories(d / "src");
         link_to(d / "outside.txt", d / "src/caf\xE9.txt");
     },
     {"outside.txt"},
     {},
     "   caf\\xE9.txt" + KEPT,
     {"src/caf\xE9.txt"}},
};

TEST_F(MoveNames, OnlyWhatIsTheOriginalsAloneIsErasedAndTheResultSaysWhat) {
    for (const TCase& c : CASES) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        fs::create_directories(dir / "src");
        fs::create_directories(dir / "out");
        c.make(dir.path());
        std::map<std::string, std::vector<unsigned char>> before;
        for (const auto& names : {c.untouched, c.overwritten, c.back})
            for (const std::string& name : names)
                before[name] = read_bytes(dir / name);
        std::vector<int> held;
        for (const std::string& name : c.overwritten)
            held.push_back(::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC));

        TString none, path = wide(dir / c.source), key(KEY), err, stays;
        const bool encrypted = encrypt_file(none, path, key, 'S', false, err, false, nullptr, &stays);

        ASSERT_TRUE(encrypted) << narrow(err);
        EXPECT_EQ(narrow(stays), replaced(c.told, "{dir}", dir.path()));
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / c.source))) << "the original's name is gone";
        for (const std::string& name : c.untouched)
            EXPECT_EQ(read_bytes(dir / name), before[name]) << name;
        for (size_t i = 0; i < held.size(); ++i) {
            const auto left = held_bytes(held[i]);
            ::close(held[i]);
            EXPECT_EQ(left.size(), before[c.overwritten[i]].size()) << c.overwritten[i];
            EXPECT_NE(left, before[c.overwritten[i]]) << c.overwritten[i] << " was not overwritten";
        }

        TString target = wide(dir / "out"), enc = path;
        key = KEY;
        ASSERT_TRUE(decrypt_file(target, enc, key, true, err, nullptr)) << narrow(err);
        for (const std::string& name : c.back)
            EXPECT_EQ(read_bytes(dir / ("out/" + name)), before[name]) << name;
    }
}

} // namespace

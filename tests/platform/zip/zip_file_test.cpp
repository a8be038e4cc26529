/*
 * Runs TZipFile against real files in a work folder made for each test: it packs trees, opens the
 * archives again, unpacks them, and compares names, bytes and times with the source. Writing goes
 * through Open, Add and Close, or through ZipDirectoryContents in one call; reading goes through
 * Open, then Entries or one of the Extract calls. Crafted and damaged archives come from the
 * fixtures below DATA, and refusals are judged by what the destination holds afterwards. Full
 * disks, failing renames and a missing random generator are brought in through settings that
 * outlive a test, so they have to be put back before the next one runs.
 */
#include "platform/os/folder_walk.h"
#include "platform/zip/zip_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/os/file_faults.h"
#include "platform/os/folder_space.h"
#include "platform/os/random_bytes.h"
#include "platform/zip/entry_names.h"
#include "platform/zip/zip_store.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::TZipEntry;
using plat::zip::TZipFile;
using testing::HasSubstr;
using TMode = TZipFile::TMode;

// Ends in a slash because fixture names are simply appended, and the check of Open's error message
// expects the very same joined string.
const std::string DATA = std::string(ZELVANE_TEST_DATA) + "/zip/";

// Gives an empty string for a missing file as well as for an empty one, so a test that cares about
// the difference has to check existence separately.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Truncates what was there and follows a link at the path. The temporary stream closes at the end
// of the statement, so the bytes are in the file before the next line runs. The parent folder must
// exist; a failure is not reported here.
void write(const fs::path& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// Does not follow a link. The result of lstat is ignored, but the zeroed struct makes a missing
// path give 0, which fails a comparison with STAMP.
time_t mtime_of(const fs::path& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mtime;
}

// Sets access and modification time alike, with no fraction of a second, and on a link itself
// instead of its target.
void set_mtime(const fs::path& path, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Everything below root, as "relative path" -> content ("/" for a folder).
std::map<std::string, std::string> tree(const fs::path& root) {
    // A map sorts the names, so two trees compare equal whatever order the disk lists them in.
    // Hidden names are listed too, which is how a work folder left behind shows up as an extra
    // item.
    std::map<std::string, std::string> items;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // Meant for trees without links: fs::relative resolves links, so one would be entered
        // under its target's path.
        const std::string name = fs::relative(e.path(), root).string();
        items[name] = e.is_directory() ? "/" : read(e.path());
    }
    return items;
}

// Returns the caller's own map so that the call can stand inside EXPECT_EQ; the map must outlive
// the reference. Entries that share a name collapse into one, and folder names keep their trailing
// slash.
const std::map<std::string, std::string>& entries_by_name(const TZipFile& zip,
                                                          std::map<std::string, std::string>& out) {
    for (const TZipEntry& e : zip.Entries())
        out[e.name] = e.is_folder ? "folder" : "file";
    return out;
}

class ZipFile : public testing::Test {
protected:
    ZipFile() { root = make_work_folder("zip"); }
    // Removes links themselves and not what they lead to, so the link to /etc that one test makes
    // costs the machine nothing.
    ~ZipFile() override { fs::remove_all(root); }

    // The folder and archive are made fresh for each test below the private root.
    fs::path Dir(const std::string& name) {
        // An existing folder is no error and keeps its content, so loops may ask for the same name
        // again and get what the last round left there.
        fs::create_directories(root / name);
        return root / name;
    }

    fs::path root;
};

// 2020-05-06 07:08:10 in whatever zone the machine has; ZIP times have two-second steps.
constexpr time_t STAMP = 1588748890;

TEST_F(ZipFile, FolderRoundTripKeepsNamesEmptyFoldersAndTimes) {
    const fs::path src = Dir("src");
    write(src / "a.txt", std::string(100'000, 'a'));
    fs::create_directories(src / "sub" / "empty");
    // Binary content with zero bytes and bytes above 127. As 251 is prime, the values 0 to 250 all
    // occur before the pattern repeats; 7919 % 251 is 138, so it starts 0, 138, 25.
    std::string mixed;
    for (int i = 0; i < 5000; ++i)
        mixed += static_cast<char>((i * 7919) % 251);
    write(src / "sub" / "b.bin", mixed);
    // The literal is split because a hex escape takes every hex digit that follows: the b of the
    // next word would otherwise become part of \x9C.
    write(src / "\xC3\x9C"
                "bersicht \xE2\x9C\x93.txt",
          "utf-8 name");
    write(src / "zero", "");
    // A lone E9 byte is not valid UTF-8, so this name must travel through the archive byte for
    // byte, without being converted or refused.
    write(src / "caf\xE9.txt", "a Latin-1 name, not UTF-8");
    // Times are set after the last write, since making anything inside a folder moves that
    // folder's own time.
    for (const char* p : {"a.txt", "sub/b.bin", "zero",
                          "\xC3\x9C"
                          "bersicht \xE2\x9C\x93.txt",
                          "caf\xE9.txt", "sub/empty", "sub"})
        set_mtime(src / p, STAMP);

    // Lies beside src and not in it, so the archive cannot become part of what it packs.
    const fs::path archive = root / "src.zip";
    ASSERT_TRUE(TZipFile::ZipDirectoryContents(archive, src));

    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    std::map<std::string, std::string> names;
    // Folders have entries of their own, ending in a slash; without one, sub/empty would be lost,
    // as no file path mentions it. The packed folder itself has no entry.
    EXPECT_EQ(entries_by_name(zip, names), (std::map<std::string, std::string>{{"a.txt", "file"},
                                                                               {"sub/", "folder"},
                                                                               {"sub/b.bin", "file"},
                                                                               {"sub/empty/", "folder"},
                                                                               {"\xC3\x9C"
                                                                                "bersicht \xE2\x9C\x93.txt",
                                                                                "file"},
                                                                               {"caf\xE9.txt", "file"},
                                                                               {"zero", "file"}}));
    for (const TZipEntry& e : zip.Entries()) {
        if (!e.is_folder) {
            // Method 8 is deflate, expected here even for the empty file "zero".
            EXPECT_EQ(e.method, 8) << e.name;
        }
        // Equality needs an even second: 10 fits the two-second steps, while 11 could not be held
        // by them.
        EXPECT_EQ(e.mtime, STAMP) << e.name;
    }

    const fs::path dest = Dir("dest");
    ASSERT_TRUE(zip.ExtractAll(dest));
    EXPECT_EQ(tree(dest), tree(src));
    // tree() compares no times, so they are checked here. For sub and sub/empty they hold only if
    // extraction sets them after the last item inside was made.
    for (const char* p : {"a.txt", "sub/b.bin", "zero", "sub/empty", "sub"})
        EXPECT_EQ(mtime_of(dest / p), STAMP) << p;
    EXPECT_TRUE(zip.Close());
}

TEST_F(ZipFile, PackingLeavesOutLinksAndSpecialFiles) {
    const fs::path src = Dir("src");
    write(src / "real.txt", "real");
    // If links were followed, files from outside the chosen folder would end up in the archive.
    fs::create_directory_symlink("/etc", src / "to_etc");
    fs::create_symlink(src / "real.txt", src / "to_real");
    // Opening a pipe for reading normally blocks until a writer comes, so packing that did not
    // look at the type would hang here instead of failing.
    ASSERT_EQ(mkfifo((src / "pipe").c_str(), 0600), 0);

    const fs::path archive = root / "src.zip";
    ASSERT_TRUE(TZipFile::ZipDirectoryContents(archive, src));
    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    ASSERT_EQ(zip.Entries().size(), 1u);
    EXPECT_EQ(zip.Entries()[0].name, "real.txt");
    ASSERT_TRUE(zip.Close());

    TZipFile single;
    ASSERT_TRUE(single.Open(root / "one.zip", TMode::Write));
    // What packing a folder passes over in silence is an error when named outright, because the
    // caller asked for exactly that item.
    for (const char* p : {"to_real", "pipe", "to_etc"})
        EXPECT_THAT(single.Add(src / p).message, HasSubstr("not a regular file")) << p;
    // A link is not accepted as the folder to pack either, although it leads to a real one.
    EXPECT_FALSE(TZipFile::ZipDirectoryContents(root / "two.zip", src / "to_etc"));
}

TEST_F(ZipFile, EmptyFolderGivesAnArchiveWithoutEntries) {
    const fs::path archive = root / "empty.zip";
    ASSERT_TRUE(TZipFile::ZipDirectoryContents(archive, Dir("empty")));
    // Checked on its own because libzip by default keeps no file for an archive without entries.
    ASSERT_TRUE(fs::exists(archive));
    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    EXPECT_TRUE(zip.Entries().empty());
    EXPECT_TRUE(zip.ExtractAll(Dir("dest")));
    EXPECT_TRUE(tree(root / "dest").empty());
}

TEST_F(ZipFile, SingleFileComesOutUnderTheTargetNameWhateverItsEntryIsCalled) {
    const fs::path src = Dir("src");
    // One byte cannot shrink under deflate, while 70,000 equal bytes shrink greatly; both have to
    // be stored with the same method.
    for (const size_t size : {size_t{1}, size_t{70'000}}) {
        const fs::path file = src / "report.pdf";
        write(file, std::string(size, 'r'));
        set_mtime(file, STAMP);
        const fs::path archive = root / "report_pdf.zip";
        {
            TZipFile zip;
            ASSERT_TRUE(zip.Open(archive, TMode::Write));
            ASSERT_TRUE(zip.Add(file));
            ASSERT_TRUE(zip.Close());
        }
        TZipFile zip;
        ASSERT_TRUE(zip.Open(archive, TMode::Read));
        ASSERT_EQ(zip.Entries().size(), 1u);
        EXPECT_EQ(zip.Entries()[0].name, "report.pdf");
        EXPECT_EQ(zip.Entries()[0].method, 8) << "even where deflate does not pay";
        const fs::path target = Dir("out") / "renamed.pdf";
        // The first round leaves its target behind with "keep me" in it, and ExtractSoleFile would
        // refuse the second round because of it.
        fs::remove(target);
        ASSERT_TRUE(zip.ExtractSoleFile(target));
        EXPECT_EQ(read(target), std::string(size, 'r'));
        EXPECT_EQ(mtime_of(target), STAMP);

        // An existing target is never replaced.
        write(target, "keep me");
        EXPECT_THAT(zip.ExtractSoleFile(target).message, HasSubstr("already exists"));
        EXPECT_EQ(read(target), "keep me");
        EXPECT_EQ(tree(root / "out").size(), 1u) << "no work folder may stay behind";
    }
}

// A disk without room for the archive's content is found before a byte is written, and the
// figures go up for the caller to tell: what is needed, what is free, what must stay free,
// and the folder the user unpacks into (never the work folder inside it).
TEST_F(ZipFile, ADiskWithoutRoomHandsUpItsFiguresBeforeAnythingIsWritten) {
    constexpr uint64_t MiB = 1 << 20;
    const fs::path src = Dir("src");
    // A run of one letter packs down to a few kilobytes, so the archive itself would fit on the
    // disk; the shortage shows only when the unpacked sizes are counted.
    write(src / "a.txt", std::string(3 * MiB, 'a'));
    write(src / "b.txt", std::string(MiB, 'b'));
    ASSERT_TRUE(TZipFile::ZipDirectoryContents(root / "src.zip", src));
    {
        TZipFile single;
        ASSERT_TRUE(single.Open(root / "a_txt.zip", TMode::Write));
        ASSERT_TRUE(single.Add(src / "a.txt"));
        ASSERT_TRUE(single.Close());
    }
    // The needed figure is the sum of the unpacked sizes: 3 MiB and 1 MiB make 4 MiB for the
    // folder, and the single file needs its own 3 MiB.
    struct TCase {
        const char* what;
        const char* archive;
        bool folder;
        uint64_t needed;
    } const cases[] = {{"a folder", "src.zip", true, 4 * MiB}, {"a single file", "a_txt.zip", false, 3 * MiB}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = Dir("out");
        const fs::path made = Dir("out/made");
        TZipFile zip;
        ASSERT_TRUE(zip.Open(root / c.archive, TMode::Read));
        // The disk at out is made to report 2 MiB free. With 2 MiB expected as the reserve,
        // nothing is left to use, so both cases fall short. Both targets lie below out and thus on
        // this disk.
        plat::os::set_mounted_spaces(std::vector<plat::os::TMountedSpace>{{out.string(), {2 * MiB, 40 * MiB}}});
        const plat::zip::TZipResult r = c.folder ? zip.ExtractAll(made) : zip.ExtractSoleFile(out / "a.txt");
        // Put back before the first ASSERT, which leaves the test at once and would otherwise let
        // later tests see the invented figures.
        plat::os::set_mounted_spaces(std::nullopt);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.out_of_room);
        ASSERT_TRUE(r.no_room.has_value()) << r.message;
        EXPECT_EQ(r.no_room->needed, c.needed);
        EXPECT_EQ(r.no_room->free, 2 * MiB);
        EXPECT_EQ(r.no_room->reserve, 2 * MiB);
        // The same folder is expected in both cases, though the first unpacks into made, one level
        // below it.
        EXPECT_EQ(r.no_room->folder, out.string());
        // The one item is the folder this test made itself: neither content nor a work folder was
        // added.
        EXPECT_EQ(tree(out), (std::map<std::string, std::string>{{"made", "/"}}));
        fs::remove_all(out);
    }
}

TEST_F(ZipFile, SingleFileExtractionRefusesAnyOtherArchive) {
    for (const char* fixture : {"foreign.zip", "duplicate.zip", "symlink.zip", "fifo.zip"}) {
        TZipFile zip;
        ASSERT_TRUE(zip.Open(DATA + fixture, TMode::Read)) << fixture;
        EXPECT_THAT(zip.ExtractSoleFile(Dir("out") / "x").message, HasSubstr("does not hold exactly one file"))
            << fixture;
        EXPECT_TRUE(tree(root / "out").empty()) << fixture;
    }
    // The stored name plays no part in where the single file goes.
    TZipFile zip;
    ASSERT_TRUE(zip.Open(DATA + "dotdot.zip", TMode::Read));
    ASSERT_TRUE(zip.ExtractSoleFile(Dir("out") / "x"));
    EXPECT_EQ(read(root / "out" / "x"), "evil");
    // One step above out is where a name such as ../evil.txt would lead if the stored name were
    // followed.
    EXPECT_FALSE(fs::exists(root / "evil.txt"));
}

// The destination itself may be reached through a link, as a documents folder often is.
TEST_F(ZipFile, ArchiveOfAnotherMakerComesOutWithItsFoldersNamesAndTimes) {
    TZipFile zip;
    ASSERT_TRUE(zip.Open(DATA + "foreign.zip", TMode::Read));
    const fs::path dest = Dir("dest");
    // Extraction is given the link, while the result is read through the real folder: the items
    // must land behind the link, not replace it.
    fs::create_directory_symlink(dest, root / "linked");
    ASSERT_TRUE(zip.ExtractAll(root / "linked"));
    // Split after \x9F for the same reason as the names above: e is a hex digit.
    const std::string greeting = "Gr\xC3\xBC\xC3\x9F"
                                 "e\n";
    std::string body;
    for (int i = 0; i < 50; ++i)
        body += greeting;
    EXPECT_EQ(tree(dest), (std::map<std::string, std::string>{{"Fotos", "/"},
                                                              {"Fotos/\xC3\x9C"
                                                               "bersicht.txt",
                                                               body},
                                                              {"leer", "/"},
                                                              {"readme.txt", "read me\n"}}));
    // ZIP's basic time fields carry no zone and are read as local time, so the expected value is
    // built with mktime. Years count from 1900 and months from 0, which makes this 2001-02-03
    // 04:05:06; -1 leaves the question of summer time to the system.
    std::tm stamp{};
    stamp.tm_year = 101, stamp.tm_mon = 1, stamp.tm_mday = 3, stamp.tm_hour = 4, stamp.tm_min = 5, stamp.tm_sec = 6;
    stamp.tm_isdst = -1;
    EXPECT_EQ(mtime_of(dest / "readme.txt"), std::mktime(&stamp));
}

// Every refused archive leaves the destination and its surroundings exactly as they were.
TEST_F(ZipFile, CraftedArchivesAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* fixture;
        const char* reason;
    };
    const Case cases[] = {
        {"dotdot.zip", "\"..\""},
        {"nested_dotdot.zip", "\"..\""},
        {"backslash_dotdot.zip", "\"..\""},
        {"absolute.zip", "absolute"},
        {"symlink.zip", "link entry"},
        {"fifo.zip", "neither a file nor a folder"},
        {"duplicate.zip", "stored twice"},
        {"file_then_folder.zip", "both as a file and as a folder"},
        {"bad_crc.zip", "second.txt"},
        {"encrypted.zip", "encrypted entry"},
        {"unknown_method.zip", "compression method 97"},
        {"overlap.zip", "its entries overlap each other"},
    };
    for (const Case& c : cases) {
        const fs::path dest = Dir(std::string("dest_") + c.fixture);
        std::vector<std::string> discarded;
        TZipFile zip;
        // Opening must succeed for every one of these archives: it is ExtractAll that judges
        // names, types and overlaps.
        ASSERT_TRUE(zip.Open(DATA + c.fixture, TMode::Read)) << c.fixture;
        const auto result =
            zip.ExtractAll(dest, [&](const plat::os::TFolderEntry& e) { discarded.push_back(e.shown); });
        EXPECT_FALSE(result.ok) << c.fixture;
        EXPECT_THAT(result.message, HasSubstr(c.reason)) << c.fixture;
        EXPECT_TRUE(tree(dest).empty()) << c.fixture;
        // Each destination lies directly below root, so a single step up from it would leave a
        // file here; the next check covers a file written under an absolute path.
        EXPECT_FALSE(fs::exists(root / "evil.txt")) << c.fixture;
        EXPECT_FALSE(fs::exists("/tmp/zelvane-zip-test-evil.txt")) << c.fixture;
        // What was already unpacked, the damaged part too, went through the caller's discard.
        if (std::string(c.fixture) == "bad_crc.zip") {
            // Matched by the ending, as the folder in front is a private one with a name unknown
            // here, and in either order.
            EXPECT_THAT(discarded, testing::UnorderedElementsAre(testing::EndsWith("/first.txt"),
                                                                 testing::EndsWith("/second.txt")));
        } else {
            // An empty destination alone could also mean written and cleaned up again; no call of
            // discard shows that there was nothing to clean up.
            EXPECT_TRUE(discarded.empty()) << c.fixture;
        }
    }
}

// Large entries are inflated in many pieces: a run of one letter just past a whole number of
// pieces has its compressed data used up while the last bytes of its content are still owed;
// varied lines take many pieces of compressed data.
TEST_F(ZipFile, LargeEntriesComeOutWholeAndIntact) {
    std::string lines;
    // A xorshift generator with a fixed start gives the same text on every run; the start must not
    // be zero, or the value would stay zero for good. The numbers have one to five digits, so the
    // lines shrink under deflate but still leave plenty of compressed data.
    for (uint64_t x = 88172645463325252ull; lines.size() < (6u << 20);) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        lines += "line " + std::to_string(x % 100000) + " of the varied text\n";
    }
    // 6 MiB is a multiple of every power of two up to 2 MiB, so with pieces of such a size the
    // extra 100 bytes fall into a last piece of their own.
    const std::string contents[] = {std::string((6u << 20) + 100, 'r'), lines};
    const fs::path src = Dir("src");
    for (size_t i = 0; i < std::size(contents); ++i)
        write(src / ("large" + std::to_string(i) + ".txt"), contents[i]);
    const fs::path archive = root / "large.zip";
    ASSERT_TRUE(TZipFile::ZipDirectoryContents(archive, src));
    TZipFile zip;
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    const fs::path dest = Dir("dest");
    ASSERT_TRUE(zip.ExtractAll(dest));
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print megabytes of text on a
    // mismatch.
    for (size_t i = 0; i < std::size(contents); ++i)
        EXPECT_TRUE(read(dest / ("large" + std::to_string(i) + ".txt")) == contents[i]) << i;
}

// Damage inside a deflated entry shows only while it is unpacked: the extraction fails with the
// damage named, and nothing of the entry stays, in the destination or beside it.
TEST_F(ZipFile, DamagedContentFailsTheExtractionAndLeavesNothing) {
    struct Case {
        const char* fixture;
        const char* reason;
    };
    const Case cases[] = {
        {"deflate_bad_crc.zip", "CRC error"},
        {"deflate_broken.zip", "invalid block type"},
        {"deflate_cut.zip", "the compressed data ends early"},
        {"deflate_longer.zip", "its size does not match"},
        {"deflate_shorter.zip", "its size does not match"},
    };
    for (const Case& c : cases) {
        // Both ways of unpacking must report the same damage and clean up alike, each in a
        // destination of its own.
        for (const bool sole : {false, true}) {
            const fs::path dest = Dir(std::string(sole ? "sole_" : "all_") + c.fixture);
            std::vector<std::string> discarded;
            const auto discard = [&](const plat::os::TFolderEntry& e) { discarded.push_back(e.shown); };
            TZipFile zip;
            ASSERT_TRUE(zip.Open(DATA + c.fixture, TMode::Read)) << c.fixture;
            const auto result = sole ? zip.ExtractSoleFile(dest / "x.txt", discard) : zip.ExtractAll(dest, discard);
            EXPECT_FALSE(result.ok) << c.fixture;
            EXPECT_THAT(result.message, HasSubstr("damaged entry: " + std::string(c.reason))) << c.fixture;
            EXPECT_THAT(result.message, HasSubstr("x.txt")) << c.fixture;
            EXPECT_TRUE(tree(dest).empty()) << c.fixture;
            // The partly written file is handed to discard once: zero calls would mean it was
            // removed behind the caller's back, two that it was cleaned up twice.
            EXPECT_EQ(discarded.size(), 1u) << c.fixture;
        }
    }
}

TEST_F(ZipFile, DamagedOrForeignFilesDoNotOpen) {
    for (const char* fixture : {"truncated.zip", "not_a_zip.zip", "missing.zip"}) {
        TZipFile zip;
        const auto result = zip.Open(DATA + fixture, TMode::Read);
        EXPECT_FALSE(result.ok) << fixture;
        EXPECT_THAT(result.message, HasSubstr("cannot open the ZIP file " + DATA + fixture)) << fixture;
        // A failed Open leaves the object closed, not half open.
        EXPECT_FALSE(zip.IsOpen());
    }
}

TEST_F(ZipFile, ExistingNameInTheDestinationStopsTheWholeExtraction) {
    TZipFile zip;
    ASSERT_TRUE(zip.Open(DATA + "foreign.zip", TMode::Read));
    const fs::path dest = Dir("dest");
    write(dest / "readme.txt", "mine");
    // The archive also holds Fotos and leer, which clash with nothing; the comparison below shows
    // that they were held back too.
    EXPECT_THAT(zip.ExtractAll(dest).message, HasSubstr("already exists"));
    EXPECT_EQ(tree(dest), (std::map<std::string, std::string>{{"readme.txt", "mine"}}));
}

// A file that changes between being added and being packed, or turns into a link, fails the
// archive, and an old archive of that name stays as it was with no temporary file beside it.
TEST_F(ZipFile, FailedWriteLeavesTheOldArchive) {
    const fs::path src = Dir("src");
    const fs::path archive = root / "out" / "a.zip";
    Dir("out");
    write(archive, "old archive");
    for (const std::string change : {"grown", "link", "removed"}) {
        write(src / "f.txt", "content");
        TZipFile zip;
        ASSERT_TRUE(zip.Open(archive, TMode::Write));
        // Add accepts the file as it is now. The change made after it is noticed in Close, which
        // is where the failure has to come from.
        ASSERT_TRUE(zip.Add(src / "f.txt"));
        if (change == "grown") {
            // Grows from 7 bytes to 22, so the size no longer agrees with what Add saw.
            write(src / "f.txt", "content that is longer");
        } else {
            fs::remove(src / "f.txt");
            if (change == "link")
                fs::create_symlink("/etc/hostname", src / "f.txt");
        }
        const auto result = zip.Close();
        EXPECT_FALSE(result.ok) << change;
        EXPECT_THAT(result.message, HasSubstr((src / "f.txt").string())) << change;
        EXPECT_EQ(read(archive), "old archive") << change;
        // Just the archive itself; a temporary file left beside it would make two.
        EXPECT_EQ(tree(root / "out").size(), 1u) << change;
        // Needed above all after the link round: write() follows links, so the next round would
        // otherwise try to overwrite /etc/hostname. Removing a file that is already gone is no
        // error.
        fs::remove(src / "f.txt");
    }
    // An abandoned archive writes nothing either.
    {
        write(src / "f.txt", "content");
        // Goes out of scope without Close, which must count as giving up and not as finishing.
        TZipFile zip;
        ASSERT_TRUE(zip.Open(archive, TMode::Write));
        ASSERT_TRUE(zip.Add(src / "f.txt"));
    }
    EXPECT_EQ(read(archive), "old archive");
}

// A full disk while unpacking, or a move into place that fails half-way, leaves the destination
// as it was: the items already moved go back, and what was unpacked goes through discard.
TEST_F(ZipFile, FailureAtTheSeamLeavesTheDestinationAsItWas) {
    struct TFailSecondRename : plat::os::TFileFaults {
        int renames = 0;
        // A nonzero result makes the rename fail. The count runs 1, 2, 3: the first move passes,
        // the second fails with 5, and later ones pass again so that the undo can work.
        unsigned before_rename(const std::string&, const std::string&) override { return ++renames == 2 ? 5 : 0; }
    };
    for (const bool disk_full : {true, false}) {
        const fs::path dest = Dir(disk_full ? "full" : "rename");
        write(dest / "mine.txt", "mine");
        std::vector<std::string> discarded;
        TZipFile zip;
        ASSERT_TRUE(zip.Open(DATA + "foreign.zip", TMode::Read));
        plat::zip::TZipResult result;
        if (disk_full) {
            plat::os::TFailingFiles faults;
            // The text in Fotos is 50 lines of 8 bytes, 400 in all, so a disk that is full after
            // 100 bytes gives out within it.
            faults.disk_full_after(100);
            result = zip.ExtractAll(dest, [&](const plat::os::TFolderEntry& e) { discarded.push_back(e.shown); });
        } else {
            TFailSecondRename faults;
            plat::os::TFileFaults* previous = plat::os::set_file_faults(&faults);
            result = zip.ExtractAll(dest, [&](const plat::os::TFolderEntry& e) { discarded.push_back(e.shown); });
            // The fault object lives on this block's stack, so the earlier one is put back before
            // the block ends and a dangling pointer would remain.
            plat::os::set_file_faults(previous);
            // Three is the least for an undo: the move that worked, the one that failed, and the
            // one that takes the first back.
            EXPECT_GE(faults.renames, 3) << "the first move must have been taken back";
        }
        EXPECT_FALSE(result.ok) << disk_full;
        EXPECT_EQ(tree(dest), (std::map<std::string, std::string>{{"mine.txt", "mine"}})) << disk_full;
        EXPECT_FALSE(discarded.empty()) << disk_full;
    }
}

// An archive written into a store is the archive written to a file, byte for byte, whether it
// stays in memory, moves to the spill file at once or part-way; the spill file goes through
// the discard function; and the archive reads back through a source of the caller's.
TEST_F(ZipFile, StoreHoldsTheSameArchiveInMemoryOrSpilledAndReadsBackThroughASource) {
    const fs::path src = Dir("src");
    write(src / "a.txt", std::string(50'000, 'a'));
    std::string mixed;
    // A linear congruential generator with a fixed seed, wrapping at 32 bits. The top byte is
    // taken because the low bits of such a generator repeat after short cycles. Bytes like these
    // hardly shrink, which keeps the archive large enough for the caps below.
    uint32_t seed = 12345;
    for (int i = 0; i < 20'000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        mixed += static_cast<char>(seed >> 24);
    }
    fs::create_directories(src / "sub");
    write(src / "sub" / "b.bin", mixed);
    // Both archives are made from the same tree; fixed times keep their stored time fields
    // predictable.
    for (const char* p : {"a.txt", "sub/b.bin", "sub"})
        set_mtime(src / p, STAMP);
    const fs::path file = root / "file.zip";
    ASSERT_TRUE(TZipFile::ZipDirectoryContents(file, src));
    const std::string expected = read(file);
    // The largest cap that is meant to spill is 5,000; a smaller archive would stay in memory and
    // the part-way case would test nothing.
    ASSERT_GT(expected.size(), 5'000u);

    struct TCase {
        uint64_t cap;
        bool spills;
    };
    std::vector<std::string> spilled;
    // A cap of 1 GiB is never reached. Ten bytes is less than the 30 fixed bytes of a ZIP entry's
    // header, so the move comes at the very start; 5,000 lets part of the archive gather in memory
    // first.
    for (const TCase c : {TCase{1u << 30, false}, TCase{10, true}, TCase{5'000, true}}) {
        SCOPED_TRACE("cap " + std::to_string(c.cap));
        const fs::path spill = root / "spill.zip";
        // Declared outside the inner block because the spill goes through discard when the store
        // ends, and the function writes into this list.
        std::vector<std::string> discarded;
        {
            plat::zip::TArchiveStore store(c.cap, spill, [&](const std::string& p) { discarded.push_back(p); });
            ASSERT_TRUE(TZipFile::ZipDirectoryContents(store, src));
            EXPECT_EQ(store.Spilled(), c.spills);
            EXPECT_EQ(fs::exists(spill), c.spills);
            std::string held(store.Size(), '\0');
            ASSERT_TRUE(store.ReadAt(0, held.data(), held.size()));
            EXPECT_EQ(held, expected);
            // Two bytes are asked for where one is left: the read must fail as a whole and not
            // come back short.
            EXPECT_FALSE(store.ReadAt(held.size() - 1, held.data(), 2));
            if (c.spills) {
                // On the disk the archive is enciphered: no header, no name and no run of its
                // bytes at their place (a plain copy, or one shifted, would show them).
                const std::string on_disk = read(spill);
                // Equal length means that nothing is put in front or behind, so the bytes can be
                // compared place by place.
                ASSERT_EQ(on_disk.size(), expected.size());
                EXPECT_EQ(on_disk.find("PK\x03\x04"), std::string::npos);
                EXPECT_EQ(on_disk.find("b.bin"), std::string::npos);
                EXPECT_EQ(on_disk.find(std::string(16, 'a')), std::string::npos);
                size_t same = 0;
                for (size_t i = 0; i < on_disk.size(); ++i)
                    same += on_disk[i] == expected[i];
                // Unrelated bytes agree about once in 256, and the limit allows four times that:
                // for 20,000 bytes some 78 are expected and 312 allowed.
                EXPECT_LT(same, expected.size() / 64);
                spilled.push_back(on_disk);
            }

            int reads = 0;
            // The callback reads from the store, so the store must outlive the TZipFile. Declared
            // later in the same block, the archive object is destroyed first.
            plat::zip::TZipReadSource source{store.Size(), [&](uint64_t at, void* to, size_t n) {
                                                 ++reads;
                                                 return store.ReadAt(at, to, n);
                                             }};
            TZipFile zip;
            ASSERT_TRUE(zip.Open(source, "inside"));
            const fs::path out = Dir("out" + std::to_string(c.cap));
            ASSERT_TRUE(zip.ExtractAll(out));
            EXPECT_EQ(tree(out), tree(src));
            EXPECT_GT(reads, 0);
        }
        EXPECT_FALSE(fs::exists(spill));
        // A spill is handed over exactly once; an archive that stayed in memory has no file to
        // discard.
        EXPECT_EQ(discarded, c.spills ? std::vector<std::string>{spill} : std::vector<std::string>{});
    }
    // Each store draws a key of its own: the same archive spilled twice differs.
    ASSERT_EQ(spilled.size(), 2u);
    EXPECT_NE(spilled[0], spilled[1]);
}

// The spill file is private, and a full disk while it is written fails the archive as out of
// room and leaves nothing behind; without the system's random generator nothing is spilled.
TEST_F(ZipFile, SpillIsPrivateAndItsWritesCanFail) {
    const fs::path src = Dir("src");
    std::string noisy;
    uint32_t seed = 99;
    for (int i = 0; i < 60'000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noisy += static_cast<char>(seed >> 24);
    }
    write(src / "a.bin", noisy);
    const fs::path spill = root / "spill.zip";
    // The noise hardly shrinks, so the archive is about 60,000 bytes: the disk is full at the
    // first byte, part-way, and shortly before the end.
    for (size_t room : {size_t{0}, size_t{20'000}, size_t{59'000}}) {
        SCOPED_TRACE("room " + std::to_string(room));
        std::vector<std::string> discarded;
        {
            plat::zip::TArchiveStore store(1'000, spill, [&](const std::string& p) { discarded.push_back(p); });
            plat::os::TFailingFiles files;
            files.disk_full_after(room, "spill.zip");
            EXPECT_FALSE(TZipFile::ZipDirectoryContents(store, src));
            EXPECT_TRUE(store.OutOfRoom());
            // With no room at all the store may fail before it counts as spilled, so the mode is
            // checked only where there is a file to look at.
            if (store.Spilled()) {
                struct stat st {};
                ASSERT_EQ(::stat(spill.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0600u);
            }
        }
        EXPECT_FALSE(fs::exists(spill));
    }
    {
        // A source that returns false stands for a generator that fails. It is set before the
        // store is made, so it is in force whenever the store asks for its key.
        const plat::os::TRandomSource kernel = plat::os::set_random_source([](void*, size_t) { return false; });
        plat::zip::TArchiveStore store(1'000, spill, {});
        const plat::zip::TZipResult r = TZipFile::ZipDirectoryContents(store, src);
        // Put back before the checks, as later tests need working random bytes.
        plat::os::set_random_source(kernel);
        EXPECT_FALSE(r);
        EXPECT_NE(r.message.find("random generator"), std::string::npos) << r.message;
        EXPECT_FALSE(fs::exists(spill));
    }
}

TEST_F(ZipFile, SourceThatFailsOrIsNoArchiveIsRefused) {
    const fs::path src = Dir("src");
    std::string noisy;
    uint32_t seed = 777;
    for (int i = 0; i < 30'000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noisy += static_cast<char>(seed >> 24);
    }
    write(src / "a.bin", noisy);
    // The cap of 1 MiB is far above 30,000 bytes of noise, so the archive stays in memory and
    // unused.zip is not made.
    plat::zip::TArchiveStore store(1u << 20, root / "unused.zip", {});
    ASSERT_TRUE(TZipFile::ZipDirectoryContents(store, src));
    std::string bytes(store.Size(), '\0');
    ASSERT_TRUE(store.ReadAt(0, bytes.data(), bytes.size()));

    // Reading fails inside the entry's data: the open or else the extraction fails.
    const size_t fail_from = 10'000;
    plat::zip::TZipReadSource failing{bytes.size(), [&](uint64_t at, void* to, size_t n) {
                                          // Fails a read that touches bytes 10,000 to 10,099:
                                          // 2,000 bytes from 9,000 overlap them and fail, while a
                                          // read from 10,100 passes. The directory at the
                                          // archive's end stays readable, so Open alone need not
                                          // notice.
                                          if (at < fail_from + 100 && at + n > fail_from)
                                              return false;
                                          std::memcpy(to, bytes.data() + at, n);
                                          return true;
                                      }};
    TZipFile zip;
    const fs::path out = Dir("out");
    if (zip.Open(failing, "inside")) {
        EXPECT_FALSE(zip.ExtractAll(out));
    }
    EXPECT_TRUE(fs::is_empty(out));

    // 4,000 equal bytes contain no ZIP signature, and every read of them succeeds, so the refusal
    // rests on the content alone.
    std::string noise(4'000, '\x5a');
    plat::zip::TZipReadSource not_zip{noise.size(), [&](uint64_t at, void* to, size_t n) {
                                          std::memcpy(to, noise.data() + at, n);
                                          return true;
                                      }};
    TZipFile other;
    const plat::zip::TZipResult r = other.Open(not_zip, "inside");
    EXPECT_FALSE(r);
    // A source has no path, so the name given to Open is what identifies it in the message.
    EXPECT_THAT(r.message, HasSubstr("inside"));
}

TEST(ZipEntryNames, OnlyNamesBelowTheDestinationPass) {
    struct Case {
        std::string name;
        std::string parts;      // joined, or empty when refused
        std::string unix_parts; // the same when '\\' is no separator
    };
    // A part is refused only when it is exactly "..", so "..a" passes, while "a/../b" is refused
    // although it would end below the destination. Empty parts and "." drop out, and a name with
    // nothing left, like "./", is refused. Read with backslashes as separators, "a\\..\\..\\b" has
    // two ".." parts; read without, it is one odd but harmless file name.
    const Case cases[] = {
        {"a.txt", "a.txt", "a.txt"},
        {"dir/", "dir", "dir"},
        {"a/b/c", "a/b/c", "a/b/c"},
        {"a\\b", "a/b", "a\\b"},
        {"./a//b/./c", "a/b/c", "a/b/c"},
        {"..a/b..", "..a/b..", "..a/b.."},
        {"..", "", ""},
        {"a/../b", "", ""},
        {"a\\..\\..\\b", "", "a\\..\\..\\b"},
        {"..\\notes.txt", "", "..\\notes.txt"},
        {"report\\", "report", "report\\"},
        {"/etc/passwd", "", ""},
        {"\\x", "", "\\x"},
        {"", "", ""},
        {"./", "", ""},
    };
    for (const Case& c : cases)
        for (const bool backslash_separates : {true, false}) {
            const std::string& expected = backslash_separates ? c.parts : c.unix_parts;
            std::vector<std::string> parts;
            std::string why;
            const bool ok = plat::zip::confined_parts(c.name, parts, why, backslash_separates);
            // An empty expectation can stand for a refusal because an accepted name has at least
            // one part and so never joins to an empty string.
            EXPECT_EQ(ok, !expected.empty()) << c.name << " " << backslash_separates;
            if (ok) {
                EXPECT_EQ(plat::zip::join_parts(parts, parts.size()), expected) << c.name;
            } else {
                // A refusal must give its reason, which callers put into their message.
                EXPECT_FALSE(why.empty()) << c.name;
            }
        }
}

} // namespace

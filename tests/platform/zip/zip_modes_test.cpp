// What packing a folder takes and leaves, names that only Unix allows, and the permission bits
// an unpacked folder ends with.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/zip/pack_scan.h"
#include "platform/zip/zip_file.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::TLeftOutKind;
using plat::zip::TZipEntry;
using plat::zip::TZipFile;
using TMode = TZipFile::TMode;

const std::string DATA = std::string(ZELVANE_TEST_DATA) + "/zip/";

void write(const fs::path& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Regular files below root by relative path, with their content; folders as "/".
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> items;
    for (const auto& e : fs::recursive_directory_iterator(root))
        items[fs::relative(e.path(), root).string()] = e.is_directory() ? "/" : read(e.path());
    return items;
}

// The process's file-creation mask for one test, as most desktops set it.
class TUmask {
public:
    explicit TUmask(mode_t mask) : olD(::umask(mask)) {}
    ~TUmask() { ::umask(olD); }
    TUmask(const TUmask&) = delete;
    TUmask& operator=(const TUmask&) = delete;

private:
    mode_t olD;
};

class ZipModes : public testing::Test {
protected:
    ZipModes() { root = make_work_folder("zip-modes"); }
    ~ZipModes() override {
        // Folders made read-only by a test must be writable again to be removed.
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_directory(ec) && !e.is_symlink(ec))
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    fs::path Dir(const std::string& name) {
        fs::create_directories(root / name);
        return root / name;
    }
    // Packs src and unpacks it into a fresh folder, which it returns.
    fs::path round_trip(const fs::path& src, plat::zip::TPackReport* report = nullptr) {
        const fs::path archive = root / (src.filename().string() + ".zip");
        EXPECT_TRUE(TZipFile::ZipDirectoryContents(archive, src, report));
        TZipFile zip;
        EXPECT_TRUE(zip.Open(archive, TMode::Read));
        for (const TZipEntry& e : zip.Entries())
            EXPECT_TRUE(e.made_on_unix) << e.name;
        const fs::path dest = Dir("dest_" + src.filename().string());
        const plat::zip::TZipResult r = zip.ExtractAll(dest);
        EXPECT_TRUE(r) << r.message;
        return dest;
    }

    fs::path root;
    std::error_code ec;
};

// A name may hold '\' on Linux; our own archives are read with '/' as the only separator, so
// such names come back exactly, however a Windows program would read them.
TEST_F(ZipModes, NamesWithBackslashesComeBackByteForByte) {
    const fs::path src = Dir("odd");
    write(src / "..\\notes.txt", "notes, not a way out");
    write(src / "report\\", "27 bytes of a file, no dir.");
    write(src / "a\\b.txt", "one name, not two");
    fs::create_directories(src / "x\\y");
    write(src / "x\\y" / "in\\side", "inside");
    fs::create_directories(src / "a");
    write(src / "a" / "b.txt", "the real a/b.txt");
    const auto before = tree(src);
    EXPECT_TRUE(plat::zip::entries_left_out(src).empty());
    EXPECT_EQ(tree(round_trip(src)), before);
}

// An archive made on Windows still has its folders split at '\'.
TEST_F(ZipModes, ArchiveMadeOnWindowsSplitsAtBackslashes) {
    TZipFile zip;
    ASSERT_TRUE(zip.Open(DATA + "dos_folders.zip", TMode::Read));
    ASSERT_EQ(zip.Entries().size(), 2u);
    EXPECT_FALSE(zip.Entries()[0].made_on_unix);
    EXPECT_TRUE(zip.Entries()[0].is_folder);
    const fs::path dest = Dir("dest");
    ASSERT_TRUE(zip.ExtractAll(dest));
    EXPECT_EQ(tree(dest), (std::map<std::string, std::string>{{"Ordner", "/"}, {"Ordner/datei.txt", "Datei\n"}}));
    EXPECT_EQ(mode_of(dest / "Ordner"), 0700u);
    EXPECT_EQ(mode_of(dest / "Ordner/datei.txt"), 0600u);
}

// What packing leaves out is named, with why, both by the look beforehand and by the packing;
// what it takes is listed in packing order.
TEST_F(ZipModes, PackReportNamesWhatStaysOut) {
    const fs::path src = Dir("src");
    write(src / "real.txt", "real");
    fs::create_directories(src / "sub/deeper");
    write(src / "sub/deeper/kept.txt", "kept");
    fs::create_symlink(src / "real.txt", src / "to_real");
    fs::create_directory_symlink("/etc", src / "sub/to_etc");
    ASSERT_EQ(::mkfifo((src / "sub/deeper/pipe").c_str(), 0600), 0);

    const std::vector<std::pair<std::string, TLeftOutKind>> expected = {
        {"sub/deeper/pipe", TLeftOutKind::Fifo}, {"sub/to_etc", TLeftOutKind::Link}, {"to_real", TLeftOutKind::Link}};
    const auto seen = [](const std::vector<plat::zip::TLeftOut>& left) {
        std::vector<std::pair<std::string, TLeftOutKind>> out;
        for (const auto& l : left)
            out.emplace_back(l.path, l.kind);
        return out;
    };
    EXPECT_EQ(seen(plat::zip::entries_left_out(src)), expected);

    plat::zip::TPackReport report;
    const fs::path dest = round_trip(src, &report);
    EXPECT_EQ(seen(report.left_out), expected);
    std::vector<std::string> packed;
    for (const auto& item : report.packed)
        packed.push_back(item.path + (item.folder ? "/" : ""));
    EXPECT_EQ(packed, (std::vector<std::string>{"real.txt", "sub/", "sub/deeper/", "sub/deeper/kept.txt"}));
    EXPECT_EQ(tree(dest),
              (std::map<std::string, std::string>{
                  {"real.txt", "real"}, {"sub", "/"}, {"sub/deeper", "/"}, {"sub/deeper/kept.txt", "kept"}}));
    EXPECT_STREQ(plat::zip::left_out_words(TLeftOutKind::Fifo), "FIFO");
}

// The owner gets back what the folder gave the owner; group and others get nothing, set-id and
// sticky bits never come back, and a read-only folder is still filled.
TEST_F(ZipModes, UnpackedFolderKeepsOnlyTheOwnersBits) {
    const TUmask mask(022);
    struct TCase {
        const char* path;
        bool folder;
        mode_t mode;     // as packed
        mode_t restored; // as unpacked
    };
    const TCase cases[] = {
        {"private", true, 0700, 0700},          {"private/secret", false, 0600, 0600}, {"run.sh", false, 0755, 0700},
        {"setuid", false, 04755, 0700},         {"shared.txt", false, 0644, 0600},     {"readonly", true, 0500, 0500},
        {"readonly/in.txt", false, 0400, 0400}, {"sticky", true, 01777, 0700},
    };
    const fs::path src = Dir("modes");
    for (const TCase& c : cases) {
        if (c.folder)
            fs::create_directories(src / c.path);
        else
            write(src / c.path, std::string("content of ") + c.path);
    }
    // Deepest first, so that a read-only folder gets its bits once it is filled.
    for (auto c = std::rbegin(cases); c != std::rend(cases); ++c)
        ASSERT_EQ(::chmod((src / c->path).c_str(), c->mode), 0) << c->path;

    TZipFile zip;
    const fs::path archive = root / "modes.zip";
    ASSERT_TRUE(TZipFile::ZipDirectoryContents(archive, src));
    ASSERT_TRUE(zip.Open(archive, TMode::Read));
    std::map<std::string, unsigned> stored;
    for (const TZipEntry& e : zip.Entries())
        stored[e.name] = e.mode;
    EXPECT_EQ(stored["setuid"], 04755u) << "packing keeps the bits as they are";
    EXPECT_EQ(stored["sticky/"], 01777u);
    ASSERT_TRUE(zip.Close());

    const fs::path dest = round_trip(src);
    for (const TCase& c : cases) {
        EXPECT_EQ(mode_of(dest / c.path), c.restored) << c.path;
        if (!c.folder) {
            EXPECT_EQ(read(dest / c.path), std::string("content of ") + c.path);
        }
    }
}

// An archive that stored no bits, or 0600 for everything as some makers do, gives files 0600
// and folders 0700; what is unpacked always stays the owner's to read.
TEST_F(ZipModes, ArchiveWithoutModesGivesPrivateDefaults) {
    const TUmask mask(0);
    TZipFile zip;
    ASSERT_TRUE(zip.Open(DATA + "foreign.zip", TMode::Read));
    const fs::path dest = Dir("dest");
    ASSERT_TRUE(zip.ExtractAll(dest));
    for (const auto& [path, mode] : std::map<std::string, mode_t>{{"Fotos", 0700},
                                                                  {"Fotos/\xC3\x9C"
                                                                   "bersicht.txt",
                                                                   0600},
                                                                  {"leer", 0700},
                                                                  {"readme.txt", 0600}})
        EXPECT_EQ(mode_of(dest / path), mode) << path;
}

} // namespace

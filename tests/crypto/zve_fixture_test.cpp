// Frozen containers guard the format: the checked-in bytes decrypt to the checked-in content,
// and encrypting that content again with the same key gives the same bytes where nothing
// random goes in. The broken corpus is derived from them once and checked in too.
//
// To write the fixtures again (after a deliberate format change only):
//   ZELVANE_WRITE_ZVE_FIXTURES=1 test_crypto --gtest_filter='ZveFixture*'
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "crypto/container/container.h"
#include "crypto/state/engine_state.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/worker_pool.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

const char16_t* const FIXTURE_KEY = u"Frozen-Key_2026!";
const char16_t* const FIXTURE_MASTER = u"Master-Pass9!";
const std::string TEXT = "The quick brown fox jumps over the lazy dog. 0123456789\n";

std::string data(const std::string& name) { return std::string(ZELVANE_TEST_DATA) + "/zve/" + name; }
bool writing() { return std::getenv("ZELVANE_WRITE_ZVE_FIXTURES") != nullptr; }
std::vector<unsigned char> text_bytes() { return {TEXT.begin(), TEXT.end()}; }

// The folder of the folder fixture, with fixed times and modes so that its archive is the same
// each run.
void make_fixture_folder(const std::string& top) {
    fs::create_directories(top + "/empty");
    fs::create_directories(top + "/sub");
    write_bytes(top + "/sub/data.bin", noise(3000, 9));
    write_text(top + "/\xc3\xa9t\xc3\xa9.txt", TEXT);
    for (const auto& [p, mode] : {std::pair{"/sub/data.bin", 0640}, std::pair{"/\xc3\xa9t\xc3\xa9.txt", 0700},
                                  std::pair{"/empty", 0755}, std::pair{"/sub", 0700}})
        ASSERT_EQ(::chmod((top + p).c_str(), static_cast<mode_t>(mode)), 0);
    const timespec stamp[2] = {{1577923200, 0}, {1577923200, 0}}; // 2020-01-02
    for (const char* p : {"/sub/data.bin", "/\xc3\xa9t\xc3\xa9.txt", "/empty", "/sub", ""})
        ASSERT_EQ(::utimensat(AT_FDCWD, (top + p).c_str(), stamp, 0), 0);
}

class ZveFixture : public ZveTest {
protected:
    // Encrypts the content the way the fixture was made; returns the container's bytes.
    // A packed file's archive keeps its time, so a fixed one goes in, and its permission bits,
    // so they are fixed too: 0666 is what archives of a single file held before they kept the
    // file's own, so the containers made so come out as they always did.
    std::vector<unsigned char> make_file(const std::vector<unsigned char>& content, const char* stored_path,
                                         bool fixed_time = false, mode_t mode = 0666) {
        TTempDir dir;
        const std::string file = dir / fs::path(stored_path).filename().string();
        write_bytes(file, content);
        EXPECT_EQ(::chmod(file.c_str(), mode), 0);
        const timespec stamp[2] = {{1577923200, 0}, {1577923200, 0}}; // 2020-01-02
        if (fixed_time) {
            EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), stamp, 0), 0);
        }
        TString path = wide(file), key(FIXTURE_KEY), err, none, stored = wide(stored_path);
        EXPECT_TRUE(encrypt_file(none, path, key, 'S', true, err, true, &stored)) << narrow(err);
        return read_bytes(narrow(path));
    }
    std::vector<unsigned char> make_folder() {
        TTempDir dir;
        make_fixture_folder(dir / "Album");
        TString path = wide(dir / "Album"), key(FIXTURE_KEY), err, none, stored(u"/zelvane/fixture/Album");
        EXPECT_TRUE(encrypt_file(none, path, key, 'S', true, err, true, &stored)) << narrow(err);
        return read_bytes(narrow(path));
    }
    std::vector<unsigned char> make_private() {
        TTempDir dir;
        const auto bytes = noise(300, 5);
        std::copy(bytes.begin(), bytes.end(), file_blocK);
        block_leN = static_cast<int>(bytes.size());
        TString path = wide(dir / "Fixture-1.vkey"), key(FIXTURE_MASTER), err, none,
                stored(u"/zelvane/fixture/Fixture-1.vkey");
        EXPECT_TRUE(encrypt_file(none, path, key, 'V', true, err, true, &stored)) << narrow(err);
        return read_bytes(narrow(path));
    }
    void check_or_write(const std::string& name, const std::vector<unsigned char>& bytes) {
        if (writing()) {
            fs::create_directories(fs::path(data(name)).parent_path());
            write_bytes(data(name), bytes);
            return;
        }
        EXPECT_EQ(bytes, read_bytes(data(name))) << name << " no longer encrypts to the frozen bytes";
    }
    // Decrypts a copy of the fixture into a fresh folder; returns the output path.
    bool decrypt_copy(const std::string& name, const char16_t* key, TTempDir& out, TString& result, TString& err,
                      const std::string& as = "") {
        const std::string copy = out / (as.empty() ? fs::path(name).filename().string() : as);
        fs::copy_file(data(name), copy);
        result = wide(copy);
        TString none, k(key);
        return decrypt_file(none, result, k, false, err, nullptr);
    }
};

TEST_F(ZveFixture, FileContainer) {
    check_or_write("hello_txt.zve", make_file(text_bytes(), "/zelvane/fixture/hello.txt"));
    check_or_write("blocks_bin.zve", make_file(noise(40000, 11), "/zelvane/fixture/blocks.bin"));
    if (writing())
        return;
    const auto hello = read_bytes(data("hello_txt.zve"));
    EXPECT_EQ(std::string(hello.begin(), hello.begin() + 3), "1Su");
    for (const auto& [name, content] : {std::pair{std::string("hello_txt.zve"), text_bytes()},
                                        std::pair{std::string("blocks_bin.zve"), noise(40000, 11)}}) {
        TTempDir out;
        TString result, err;
        ASSERT_TRUE(decrypt_copy(name, FIXTURE_KEY, out, result, err)) << narrow(err);
        EXPECT_EQ(read_bytes(narrow(result)), content) << name;
    }
}

// Over 5 MiB that deflate shortens a hundredfold: a stretch of noise, again and again, each
// time with its number behind it.
std::vector<unsigned char> segments_content() {
    const auto stretch = noise(2500, 21);
    std::vector<unsigned char> out;
    for (int i = 0; out.size() < (5u << 20) + 4321; ++i) {
        out.insert(out.end(), stretch.begin(), stretch.end());
        const std::string number = " " + std::to_string(i) + "\n";
        out.insert(out.end(), number.begin(), number.end());
    }
    out.resize((5u << 20) + 4321);
    return out;
}

// A file of two segments: deflated in blocks that each stand alone and join into one stream,
// the start of the second segment kept in the entry's record. One core and several make the
// same bytes, and both read them back. segments_txt.zve holds the same file as earlier
// versions wrote it, each block after a segment's first deflated by zlib with the 32 KiB in
// front of it as its dictionary, and segments_libdeflate6_txt.zve as versions did before the
// archive kept times to the second: neither is what an encrypt gives, both must decrypt all
// the same.
TEST_F(ZveFixture, FileInSegments) {
    const auto content = segments_content();
    for (const unsigned workers : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        plat::os::set_worker_count(workers);
        check_or_write("segments_times_txt.zve", make_file(content, "/zelvane/fixture/segments.txt", true));
        if (writing())
            return;
    }
    for (const char* name : {"segments_times_txt.zve", "segments_libdeflate6_txt.zve", "segments_txt.zve"})
        for (const unsigned workers : {1u, 3u}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(workers) + " workers");
            plat::os::set_worker_count(workers);
            TTempDir out;
            TString result, err;
            ASSERT_TRUE(decrypt_copy(name, FIXTURE_KEY, out, result, err)) << narrow(err);
            EXPECT_TRUE(read_bytes(narrow(result)) == content);
        }
}

// About 3.5 MB of lines that read like text: two sentences drawn from a few dozen, then a
// number. Deflate shortens it about thirteenfold, in blocks coded with literals and matches
// of every length and distance, as a document's are.
std::vector<unsigned char> text_content() {
    const std::vector<std::string> words = {
        "the",  "of",    "and",   "to",    "in",    "is",    "was",   "for",  "on",   "that",  "with",  "as",
        "by",   "from",  "it",    "be",    "this",  "which", "or",    "are",  "had",  "not",   "but",   "have",
        "they", "one",   "all",   "their", "when",  "who",   "will",  "more", "said", "what",  "about", "into",
        "than", "other", "could", "time",  "first", "made",  "after", "many", "back", "years", "where", "world"};
    uint64_t x = 7;
    const auto next = [&x] {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        return x;
    };
    std::vector<std::string> sentences;
    for (int i = 0; i < 64; ++i) {
        const uint64_t r = next();
        std::string s;
        // The shift wraps at 64, as the frozen container was made.
        for (uint64_t w = 0; w < 5 + (r >> 61); ++w)
            s += (w ? " " : "") + words[(r >> ((4 + 7 * w) & 63)) % words.size()];
        sentences.push_back(s + ".");
    }
    std::string out;
    while (out.size() < 3500000) {
        const uint64_t r = next();
        out += sentences[r % 64] + " " + sentences[(r >> 20) % 64] + " " + std::to_string((r >> 40) % 1000) + "\n";
    }
    out.resize(3500000);
    return {out.begin(), out.end()};
}

// A text of four deflate blocks, each deflated by itself and opened to continue into the
// next: the same bytes on one core and on several, read back on both.
TEST_F(ZveFixture, TextInBlocks) {
    const auto content = text_content();
    for (const unsigned workers : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        plat::os::set_worker_count(workers);
        check_or_write("text_blocks_txt.zve", make_file(content, "/zelvane/fixture/text.txt", true));
        if (writing())
            return;
        TTempDir out;
        TString result, err;
        ASSERT_TRUE(decrypt_copy("text_blocks_txt.zve", FIXTURE_KEY, out, result, err)) << narrow(err);
        EXPECT_TRUE(read_bytes(narrow(result)) == content);
    }
}

time_t mtime_of(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mtime;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A folder's archive is deflated at the default level by libdeflate and keeps the permission
// bits of what it holds. Album.zve holds the same folder as the first versions wrote it,
// deflated by zlib at the highest level, Album_deflate6.zve as later ones did, by zlib at the
// default level, Album_libdeflate6.zve as libdeflate did before the modes were kept, and
// Album_modes.zve before the times were kept to the second (with the folder's own): none is
// what an encrypt gives now, and all must decrypt all the same, since inflating does not
// depend on what deflated. Without modes, files come back 0600 and folders 0700; with the
// times, everything, the folder itself too, comes back with its own.
TEST_F(ZveFixture, FolderContainer) {
    const auto bytes = make_folder();
    EXPECT_EQ(bytes, make_folder()) << "the folder container is not reproducible";
    check_or_write("Album_times.zve", bytes);
    if (writing())
        return;
    struct TCase {
        const char* name;
        mode_t script; // what the 0700 text file comes back with
        bool times;    // kept to the second, the folder's own too
    };
    for (const TCase c : {TCase{"Album_times.zve", 0700, true}, TCase{"Album_modes.zve", 0700, false},
                          TCase{"Album_libdeflate6.zve", 0600, false}, TCase{"Album_deflate6.zve", 0600, false},
                          TCase{"Album.zve", 0600, false}}) {
        SCOPED_TRACE(c.name);
        TTempDir out;
        TString result, err;
        ASSERT_TRUE(decrypt_copy(c.name, FIXTURE_KEY, out, result, err)) << narrow(err);
        EXPECT_EQ(narrow(result), out / "Album");
        EXPECT_EQ(read_bytes(out / "Album/sub/data.bin"), noise(3000, 9));
        EXPECT_EQ(read_bytes(out / "Album/\xc3\xa9t\xc3\xa9.txt"), text_bytes());
        EXPECT_TRUE(fs::is_directory(out / "Album/empty"));
        EXPECT_EQ(mode_of(out / "Album"), 0700u);
        EXPECT_EQ(mode_of(out / "Album/sub/data.bin"), 0600u);
        EXPECT_EQ(mode_of(out / "Album/\xc3\xa9t\xc3\xa9.txt"), c.script);
        EXPECT_EQ(mode_of(out / "Album/empty"), 0700u);
        EXPECT_EQ(mode_of(out / "Album/sub"), 0700u);
        if (c.times) {
            for (const char* p : {"/sub/data.bin", "/\xc3\xa9t\xc3\xa9.txt", "/empty", "/sub", ""}) {
                EXPECT_EQ(mtime_of(out / "Album" + p), 1577923200) << p;
            }
        }
    }
}

// A single file keeps its owner's permission bits and its time where its container holds them,
// in the archive of a packed file: a script of 0755 comes back 0700 with its time, as it would
// from a folder. segments_times_txt.zve (0666 stored) comes back 0600. An unpacked file's
// container holds neither: it comes back 0600.
TEST_F(ZveFixture, ASingleFileKeepsWhatItsContainerHolds) {
    std::string script = "#!/bin/sh\n";
    for (int i = 0; i < 200; ++i)
        script += "echo \"line " + std::to_string(i % 7) + " of the script\"\n";
    const std::vector<unsigned char> content(script.begin(), script.end());
    check_or_write("script_sh.zve", make_file(content, "/zelvane/fixture/script.sh", true, 0755));
    if (writing())
        return;
    const auto frozen = read_bytes(data("script_sh.zve"));
    ASSERT_EQ(std::string(frozen.begin(), frozen.begin() + 3), "1SC") << "the script is stored packed";
    struct TCase {
        const char* name;
        const char* out;
        mode_t mode;
        bool time; // the encrypted file's time comes back
    };
    for (const TCase c :
         {TCase{"script_sh.zve", "script.sh", 0700, true}, TCase{"segments_times_txt.zve", "segments.txt", 0600, true},
          TCase{"hello_txt.zve", "hello.txt", 0600, false}}) {
        SCOPED_TRACE(c.name);
        TTempDir out;
        TString result, err;
        ASSERT_TRUE(decrypt_copy(c.name, FIXTURE_KEY, out, result, err)) << narrow(err);
        EXPECT_EQ(narrow(result), out / c.out);
        EXPECT_EQ(mode_of(narrow(result)), c.mode);
        EXPECT_EQ(mtime_of(narrow(result)) == 1577923200, c.time);
    }
    TTempDir out;
    TString result, err;
    ASSERT_TRUE(decrypt_copy("script_sh.zve", FIXTURE_KEY, out, result, err)) << narrow(err);
    EXPECT_EQ(read_bytes(narrow(result)), content);
}

TEST_F(ZveFixture, PrivateKeyContainer) {
    check_or_write("Fixture-1_vkey.zve", make_private());
    if (writing())
        return;
    TTempDir out;
    TString result, err;
    block_leN = 0;
    const std::string copy = out / "Fixture-1_vkey.zve";
    fs::copy_file(data("Fixture-1_vkey.zve"), copy);
    TString none, enc = wide(copy), master(FIXTURE_MASTER);
    ASSERT_TRUE(decrypt_file(none, enc, master, true, err, nullptr)) << narrow(err);
    const auto key_bytes = noise(300, 5);
    ASSERT_EQ(block_leN, 300);
    EXPECT_TRUE(std::equal(key_bytes.begin(), key_bytes.end(), file_blocK));
    EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"Fixture-1_vkey.zve"});
}

// Version 0 (still read, no longer written): no stored name; the name is the container's
// own, or with the random-name flag its enciphered form.
TEST_F(ZveFixture, VersionZero) {
    if (writing()) {
        fs::create_directories(data("v0"));
        write_bytes(data("v0/notes_txt.zve"), craft_container("0Su", nullptr, text_bytes(), FIXTURE_KEY, true, true));
        TString out, path(u"/zelvane/fixture/notes.txt"), key(FIXTURE_KEY), err;
        ASSERT_TRUE(encrypt_ff_name(out, path, key, err, true)) << narrow(err);
        const std::string name = fs::path(narrow(out)).filename().string();
        fs::create_directories(data("v0random"));
        write_bytes(data("v0random/" + name), craft_container("0su", nullptr, text_bytes(), FIXTURE_KEY, true, true));
        return;
    }
    {
        TTempDir out;
        TString result, err;
        ASSERT_TRUE(decrypt_copy("v0/notes_txt.zve", FIXTURE_KEY, out, result, err)) << narrow(err);
        EXPECT_EQ(narrow(result), out / "notes.txt");
        EXPECT_EQ(read_bytes(out / "notes.txt"), text_bytes());
    }
    {
        const auto names = names_in(data("v0random"));
        ASSERT_EQ(names.size(), 1u);
        TTempDir out;
        TString result, err;
        ASSERT_TRUE(decrypt_copy("v0random/" + names[0], FIXTURE_KEY, out, result, err)) << narrow(err);
        EXPECT_EQ(narrow(result), out / "notes.txt");
        EXPECT_EQ(read_bytes(out / "notes.txt"), text_bytes());
        EXPECT_EQ(boxes(), 0u);
    }
    {
        // A random name that does not decipher: the content is kept under a name of its own.
        TTempDir out;
        TString result, err;
        const auto names = names_in(data("v0random"));
        ASSERT_TRUE(decrypt_copy("v0random/" + names[0], FIXTURE_KEY, out, result, err, "q7Zz.zve")) << narrow(err);
        EXPECT_EQ(narrow(result), out / "q7Zz.unk");
        EXPECT_EQ(read_bytes(out / "q7Zz.unk"), text_bytes());
        EXPECT_TRUE(reported(
            u" => the original file name and type are unknown\n => the decrypted file has been named: q7Zz.unk"));
    }
}

struct TBrokenCase {
    const char* file;
    const char* error; // nullptr: the format cannot tell (decrypts to other bytes)
};

// Written once from the frozen containers by the writer below.
const TBrokenCase BROKEN[] = {
    {"broken/truncated_header.zve", "Cannot read header"},
    {"broken/wrong_version.zve", "Cannot read the file header"},
    {"broken/wrong_type.zve", "Cannot read the file header"},
    {"broken/truncated_name.zve", "Cannot read the file name"},
    {"broken/high_bit_name.zve", "Cannot read the file name"},
    {"broken/no_body.zve", "The encrypted file is damaged: it holds no content"},
    {"broken/flipped_marker.zve", "The key is not correct, or the encrypted file is damaged"},
    // A changed byte anywhere in a run changes every byte of it once deciphered, so the
    // marker already catches it; the checksum is there for the rare run whose marker survives.
    {"broken/flipped_checksummed_body.zve", "The key is not correct, or the encrypted file is damaged"},
    {"broken/truncated_checksummed_body.zve", "The key is not correct, or the encrypted file is damaged"},
    {"broken/flipped_unchecked_body.zve", nullptr},
};

void write_broken() {
    const auto hello = read_bytes(data("hello_txt.zve"));
    const auto blocks = read_bytes(data("blocks_bin.zve"));
    const size_t body = body_offset(hello);
    auto put = [](const char* name, std::vector<unsigned char> bytes) {
        fs::create_directories(data("broken"));
        write_bytes(data(name), bytes);
    };
    put("broken/truncated_header.zve", {hello.begin(), hello.begin() + 2});
    auto v = hello;
    v[0] = '2';
    put("broken/wrong_version.zve", v);
    v = hello;
    v[1] = 'X';
    put("broken/wrong_type.zve", v);
    put("broken/truncated_name.zve", {hello.begin(), hello.begin() + 3 + (body - 4) / 2});
    v = hello;
    v[3 + (body - 4) / 2] ^= 0x80;
    put("broken/high_bit_name.zve", v);
    put("broken/no_body.zve", {hello.begin(), hello.begin() + body});
    v = hello;
    v[body] ^= 0x01;
    put("broken/flipped_marker.zve", v);
    v = hello;
    v[body + 20] ^= 0x10;
    put("broken/flipped_checksummed_body.zve", v);
    put("broken/truncated_checksummed_body.zve", {hello.begin(), hello.end() - 1});
    v = blocks;
    v[body_offset(blocks) + 35000] ^= 0x04;
    put("broken/flipped_unchecked_body.zve", v);
}

TEST_F(ZveFixture, BrokenContainersGiveAClearErrorAndWriteNothing) {
    if (writing()) {
        write_broken();
        return;
    }
    for (const auto& c : BROKEN) {
        SCOPED_TRACE(c.file);
        TTempDir out;
        TString result, err;
        const std::string name = fs::path(c.file).filename().string();
        const bool ok = decrypt_copy(c.file, FIXTURE_KEY, out, result, err);
        if (!c.error) {
            // An unpacked content of 32,764 bytes or more has no checksum: a changed bit
            // outside the first block is not noticed. The stored format has no room for more.
            ASSERT_TRUE(ok) << narrow(err);
            EXPECT_NE(read_bytes(narrow(result)), noise(40000, 11));
            EXPECT_EQ(read_bytes(narrow(result)).size(), 40000u);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(narrow(err).rfind(c.error, 0), 0u) << narrow(err);
        EXPECT_EQ(names_in(out.path()), std::vector<std::string>{name}); // nothing written, container kept
        EXPECT_EQ(read_bytes(out / name), read_bytes(data(c.file)));
    }
}

} // namespace

// The .zve container: round trips at the sizes that matter, header letters, names, wrong
// keys and damaged containers, existing targets, private-key containers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "crypto/container/container.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/ui/program_globals.h"
#include "foundation/ui/ui_service.h"
#include "platform/os/file_faults.h"
#include "platform/os/folder_space.h"
#include "platform/os/volumes.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

using ContainerTest = ZveTest;

struct TSizeCase {
    size_t size;
    bool compressible;
    char packing; // header unit 2
};

TEST_F(ContainerTest, FilesRoundTripAtTheBlockEdges) {
    const TSizeCase cases[] = {
        {1, false, 'u'},
        {1, true, 'u'},
        {32763, false, 'u'},
        {32764, false, 'U'},
        {32767, false, 'U'},
        {32768, false, 'U'},
        {32769, false, 'U'},
        {3 * 32768 + 5, false, 'U'},
        {32763, true, 'C'},
        {32769, true, 'C'},
        {3 * 32768 + 5, true, 'C'},
        // Enough runs for the cipher to take several at once, over more than one read.
        {40 * 32768 + 17, false, 'U'},
        {40 * 32768 + 17, true, 'C'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.compressible ? " compressible" : " noise"));
        TTempDir dir;
        const std::string file = dir / "report.pdf";
        const auto plain = c.compressible ? repetitive(c.size) : noise(c.size);
        write_bytes(file, plain);
        TString path = wide(file), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        EXPECT_EQ(narrow(path), dir / "report_pdf.zve");
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"report_pdf.zve"});
        const auto bytes = read_bytes(narrow(path));
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(bytes[0], '1');
        EXPECT_EQ(bytes[1], 'S');
        EXPECT_EQ(bytes[2], c.packing);
        if (c.packing != 'C') {
            const size_t body = bytes.size() - body_offset(bytes);
            EXPECT_EQ(body, c.size + 1 + (c.packing == 'u' ? 3 : 0));
        }

        TString none, got_key(KEY);
        ASSERT_TRUE(decrypt_file(none, path, got_key, false, err, nullptr)) << narrow(err);
        EXPECT_EQ(narrow(path), file);
        EXPECT_EQ(read_bytes(file), plain);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"report.pdf"});
    }
}

TEST_F(ContainerTest, EmptyFileIsRefused) {
    write_bytes(dir_ / "empty.txt", {});
    TString path = wide(dir_ / "empty.txt"), key(KEY), err;
    EXPECT_FALSE(encrypt(path, key, 'S', false, err));
    EXPECT_EQ(narrow(err), "The file has no data");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"empty.txt"});
}

TEST_F(ContainerTest, FoldersRoundTripWithEmptyAndUtf8Names) {
    const std::string top = dir_ / "Fotos \xc3\xa9t\xc3\xa9";
    fs::create_directories(top + "/leer");
    fs::create_directories(top + "/a/b/c");
    // Big enough that the archive spans several batches of runs deciphered where they lie.
    write_bytes(top + "/a/b/c/deep.bin", noise(70 * 32768 + 11));
    write_text(top + "/\xc3\x9c"
                     "bersicht.txt",
               "Gr\xc3\xbc\xc3\x9f"
               "e");
    TString path = wide(top), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
    EXPECT_FALSE(exists(top));
    const auto bytes = read_bytes(narrow(path));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "1TC"); // S + 1: a folder, always packed

    bool random_name = true, is_file = true;
    EXPECT_EQ(get_etype(path, random_name, is_file), 'S');
    EXPECT_FALSE(random_name);
    EXPECT_FALSE(is_file);

    TString none, got_key(KEY);
    ASSERT_TRUE(decrypt_file(none, path, got_key, false, err, nullptr)) << narrow(err);
    EXPECT_EQ(narrow(path), top);
    EXPECT_TRUE(fs::is_directory(top + "/leer"));
    EXPECT_EQ(read_bytes(top + "/a/b/c/deep.bin"), noise(70 * 32768 + 11));
    EXPECT_EQ(read_bytes(top + "/\xc3\x9c"
                               "bersicht.txt")
                  .size(),
              7u);
    EXPECT_EQ(names_in(dir_.path()).size(), 1u);
}

TEST_F(ContainerTest, RandomOutputNameAndRandomKey) {
    const std::string file = dir_ / "letter.txt";
    write_bytes(file, noise(500));
    TString path = wide(file), key, err;
    ASSERT_TRUE(encrypt(path, key, 's', false, err)) << narrow(err);
    EXPECT_GE(key.Length(), 9); // an empty key draws one and hands it back
    EXPECT_LE(key.Length(), 45);
    EXPECT_NE(key.Str_ptr()[0], u'0');
    const std::string out = narrow(path);
    EXPECT_EQ(out.substr(out.size() - 4), ".zve");
    EXPECT_EQ(out.find("letter"), std::string::npos);
    EXPECT_EQ(read_bytes(out)[1], 's');

    TString none, stored;
    ASSERT_TRUE(decrypt_file(none, path, key, false, err, &stored)) << narrow(err);
    EXPECT_EQ(narrow(path), file);
    EXPECT_EQ(narrow(stored), file);
    EXPECT_EQ(boxes(), 0u); // a random name is no rename
}

TEST_F(ContainerTest, RenamedContainerIsRestoredAndTheUserTold) {
    const std::string file = dir_ / "minutes.txt";
    write_bytes(file, noise(300));
    TString path = wide(file), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', false, err));
    fs::rename(narrow(path), dir_ / "other_doc.zve");
    TString renamed = wide(dir_ / "other_doc.zve"), none;
    ASSERT_TRUE(decrypt_file(none, renamed, key, false, err, nullptr)) << narrow(err);
    EXPECT_EQ(narrow(renamed), file);
    EXPECT_TRUE(reported(u"The encrypted file was originally named:\n   " + wide_u(dir_ / "minutes_txt.zve") +
                         u"\nbut has been renamed to:\n   " + wide_u(dir_ / "other_doc.zve")));
}

TEST_F(ContainerTest, TargetFolderAndStoredFoldersNeverChooseWhere) {
    const std::string file = dir_ / "plan.txt";
    write_bytes(file, noise(100));
    // A stored name with a folder of another system, or of somewhere else here.
    for (const char* stored_path : {"C:\\docs\\plan.txt", "/etc/cron.d/plan.txt"}) {
        TTempDir out;
        write_bytes(file, noise(100));
        TString path = wide(file), key(KEY), err, none, stored = wide(stored_path);
        ASSERT_TRUE(encrypt_file(none, path, key, 'S', true, err, true, &stored)) << narrow(err);
        TString target = wide(out.path()), enc = path;
        ASSERT_TRUE(decrypt_file(target, enc, key, true, err, nullptr)) << narrow(err);
        EXPECT_EQ(narrow(enc), out / "plan.txt");
        EXPECT_EQ(read_bytes(out / "plan.txt"), noise(100));
        fs::remove(narrow(path));
    }
}

TEST_F(ContainerTest, DecryptIntoAMissingFolderNamesTheDecryptedFile) {
    for (const bool compressible : {false, true}) {
        SCOPED_TRACE(compressible ? "packed" : "not packed");
        const std::string file = dir_ / "plan.txt";
        write_bytes(file, compressible ? repetitive(5000) : noise(5000));
        TString path = wide(file), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        TString missing = wide(dir_ / "no-such-folder"), enc = path;
        EXPECT_FALSE(decrypt_file(missing, enc, key, false, err, nullptr));
        // Below it, the system's words.
        const std::string folder = dir_ / "no-such-folder";
        EXPECT_EQ(narrow(err),
                  compressible
                      ? "Cannot create the decrypted file in the folder:\n   " + folder + "/\n   No such folder"
                      : "Cannot create the decrypted file:\n   " + folder + "/plan.txt\n   No such file or directory");
        EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"plan_txt.zve"});
        fs::remove(narrow(path));
    }
}

TEST_F(ContainerTest, StoredNamesThatNameNoFileAreRefused) {
    for (const char16_t* stored : {u"/docs/..", u"/", u".", u"C:\\docs\\.."}) {
        const std::string zve = dir_ / "bad.zve";
        write_bytes(zve, craft_container("1Su", stored, noise(40), KEY, true, true));
        TString enc = wide(zve), key(KEY), err, none;
        EXPECT_FALSE(decrypt_file(none, enc, key, true, err, nullptr)) << to_utf8(stored);
        EXPECT_EQ(narrow(err), "The file name stored in the encrypted file is not valid");
        EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"bad.zve"});
    }
    // The writer refuses such a name before anything is done.
    write_bytes(dir_ / "x.txt", noise(50));
    TString path = wide(dir_ / "x.txt"), key(KEY), err, none, stored(u"/docs/..");
    EXPECT_FALSE(encrypt_file(none, path, key, 'S', false, err, true, &stored));
    EXPECT_EQ(narrow(err), "The file name to be stored is not valid");
}

// The container's name is the file's with its extension folded in and ".zve" behind: four
// bytes longer, so a name of 255 bytes gives one that no folder takes, and the dialog says so.
TEST_F(ContainerTest, ANameWithNoRoomForTheSuffixIsToldWhyItCannotBeEncrypted) {
    const std::string name = std::string(251, 'n') + ".txt";
    write_bytes(dir_ / name, noise(100));
    TString path = wide(dir_ / name), key(KEY), err;
    EXPECT_FALSE(encrypt(path, key, 'S', false, err));
    EXPECT_EQ(narrow(err), "Cannot create the encrypted file\n   File name too long");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{name});
}

TEST_F(ContainerTest, OverlongStoredNameIsRefusedBeforeAnythingIsWritten) {
    write_bytes(dir_ / "x.txt", noise(50));
    TString path = wide(dir_ / "x.txt"), key(KEY), err, none;
    TString stored(u"/");
    for (int i = 0; i < 2600; ++i)
        stored << u'a';
    EXPECT_FALSE(encrypt_file(none, path, key, 'S', false, err, true, &stored));
    EXPECT_EQ(narrow(err), "The file name is too long to be stored");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"x.txt"});
}

TEST_F(ContainerTest, WrongKeyWritesNothingAndKeepsTheContainer) {
    for (size_t size : {size_t{20}, size_t{200000}}) {
        for (bool compressible : {false, true}) {
            TTempDir dir;
            const std::string file = dir / "secret.doc";
            write_bytes(file, compressible ? repetitive(size) : noise(size));
            TString path = wide(file), key(KEY), err;
            ASSERT_TRUE(encrypt(path, key, 'S', false, err));
            const auto before = read_bytes(narrow(path));
            TString wrong(u"Wrong-Key-123"), none, enc = path;
            EXPECT_FALSE(decrypt_file(none, enc, wrong, false, err, nullptr));
            EXPECT_FALSE(err.IsEmpty());
            EXPECT_EQ(narrow(enc), narrow(path));
            EXPECT_EQ(read_bytes(narrow(path)), before);
            EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"secret_doc.zve"}) << size;
        }
    }
}

// Under a wrong key the stored name deciphers into junk that nothing may report: no box, no
// log line (its characters would be a check value of the typed key), one plain answer.
TEST_F(ContainerTest, RandomWrongKeysAreToldPlainlyAndReportNothing) {
    // Small enough to carry a checksum, so that no wrong key can pass for the right one.
    const std::string file = dir_ / "ledger.xls";
    write_bytes(file, noise(4000));
    TString path = wide(file), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', true, err));
    unsigned state = 2026;
    for (int trial = 0; trial < 300; ++trial) {
        TString wrong;
        for (int i = 0; i < 14; ++i) {
            state = state * 1103515245u + 12345u;
            wrong << static_cast<char16_t>(u'A' + (state >> 16) % 26);
        }
        probleM = false;
        TString none, enc = path, typed = wrong;
        EXPECT_FALSE(decrypt_file(none, enc, typed, true, err, nullptr)) << narrow(wrong);
        if (str(err) != WRONG_KEY_TEXT) {
            EXPECT_EQ(narrow(err).rfind("The checksum of the file should be: ", 0), 0u) << narrow(err);
        }
        EXPECT_FALSE(probleM) << narrow(wrong);
    }
    EXPECT_EQ(boxes(), 0u);
    EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"ledger.xls", "ledger_xls.zve"}));
}

TEST_F(ContainerTest, ExistingOutputIsReplacedOnlyAfterYes) {
    const std::string file = dir_ / "notes.txt";
    write_bytes(file, noise(1000));
    TString path = wide(file), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', true, err)); // keep the source
    const std::string zve = narrow(path);

    ui_->answers.push_back(mb::IDNO);
    TString none, enc = path, k(KEY);
    EXPECT_FALSE(decrypt_file(none, enc, k, false, err, nullptr));
    EXPECT_TRUE(err.IsEmpty());
    EXPECT_EQ(narrow(enc), file);
    EXPECT_TRUE(k.IsEmpty());
    EXPECT_TRUE(exists(zve));

    write_text(file, "older text");
    enc = wide(zve);
    k = KEY;
    ASSERT_TRUE(decrypt_file(none, enc, k, false, err, nullptr)) << narrow(err); // the double says yes
    EXPECT_EQ(read_bytes(file), noise(1000));
    EXPECT_FALSE(exists(zve));
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"notes.txt"});

    // Encrypting over an existing container: No keeps it and hands back its path.
    write_text(dir_ / "notes_txt.zve", "old container");
    ui_->answers.push_back(mb::IDNO);
    TString again = wide(file), k2(KEY);
    EXPECT_FALSE(encrypt(again, k2, 'S', false, err));
    EXPECT_TRUE(err.IsEmpty());
    EXPECT_EQ(narrow(again), dir_ / "notes_txt.zve");
    EXPECT_EQ(read_bytes(dir_ / "notes_txt.zve").size(), 13u);
    EXPECT_TRUE(exists(file));
}

TEST_F(ContainerTest, PublicKeyFailuresAreWordedByTheContainer) {
    const std::string file = dir_ / "pk.txt";
    write_bytes(file, noise(100));
    TString path = wide(file), key(u"/nowhere/Mary-1.bkey"), err;
    EXPECT_FALSE(encrypt(path, key, 'A', false, err));
    EXPECT_EQ(narrow(err), "The public key file:\n   /nowhere/Mary-1.bkey\ncannot be opened, so nothing has been "
                           "encrypted.\nChoose another public key, or copy this one again from a backup.");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"pk.txt"});

    write_bytes(dir_ / "pk_txt.zve", {'1', 'A', 'U', 0, 0, 0});
    TString enc = wide(dir_ / "pk_txt.zve"), none, vkey;
    EXPECT_FALSE(decrypt_file(none, enc, vkey, false, err, nullptr));
    EXPECT_EQ(narrow(err), "Error: 1 when reading the 1st part of the file"); // no private key in the memory block
}

TEST_F(ContainerTest, PrivateKeyFromAFileAndFromTheMemoryBlock) {
    master_pW = u"Master-Pass9!";
    const std::string plain = dir_ / "Mary-1.vkey";
    const auto key_bytes = noise(1200, 7);
    write_bytes(plain, key_bytes);
    TString path = wide(plain), err;
    ASSERT_TRUE(encrypt_private(path, err)) << narrow(err);
    EXPECT_EQ(narrow(path), dir_ / "Mary-1_vkey.zve");
    EXPECT_FALSE(exists(plain)); // type "v": the plain key file is erased
    auto bytes = read_bytes(narrow(path));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "1Su");
    EXPECT_EQ(bytes.size() - body_offset(bytes), key_bytes.size() + 3); // no marker, a checksum

    block_leN = 0;
    TString none, enc = path, master(master_pW);
    ASSERT_TRUE(decrypt_file(none, enc, master, true, err, nullptr)) << narrow(err);
    ASSERT_EQ(block_leN, static_cast<int>(key_bytes.size()));
    EXPECT_TRUE(std::equal(key_bytes.begin(), key_bytes.end(), file_blocK));
    EXPECT_FALSE(exists(plain)); // the key stays in memory

    // Type "V": the key is already in the memory block.
    TString second = wide(dir_ / "Mary-2.vkey");
    ASSERT_TRUE(encrypt_private(second, err)) << narrow(err);
    EXPECT_EQ(narrow(second), dir_ / "Mary-2_vkey.zve");
    block_leN = 0;
    enc = second;
    master = master_pW;
    ASSERT_TRUE(decrypt_file(none, enc, master, true, err, nullptr)) << narrow(err);
    EXPECT_TRUE(std::equal(key_bytes.begin(), key_bytes.end(), file_blocK));

    // Wrong master password: the stored name or the checksum gives it away.
    TString wrong(u"Master-Pass9?");
    enc = second;
    block_leN = 0;
    EXPECT_FALSE(decrypt_file(none, enc, wrong, true, err, nullptr));
    EXPECT_FALSE(err.IsEmpty());
    master_pW = u"";
}

TEST_F(ContainerTest, PrivateKeyContainersMustNotBePackedOrRenamed) {
    master_pW = u"Master-Pass9!";
    // An ordinary packed container given a private-key name.
    write_bytes(dir_ / "big.txt", repetitive(50000));
    TString path = wide(dir_ / "big.txt"), key(master_pW), err;
    ASSERT_TRUE(encrypt(path, key, 'S', false, err));
    fs::rename(narrow(path), dir_ / "Mary-3_vkey.zve");
    TString enc = wide(dir_ / "Mary-3_vkey.zve"), none, master(master_pW);
    EXPECT_FALSE(decrypt_file(none, enc, master, true, err, nullptr));
    EXPECT_EQ(narrow(err), "The private key should not be compressed");

    // A private-key container renamed to an ordinary name has no marker: refused.
    write_bytes(dir_ / "Mary-4.vkey", noise(900, 3));
    TString vkey = wide(dir_ / "Mary-4.vkey");
    ASSERT_TRUE(encrypt_private(vkey, err));
    fs::rename(narrow(vkey), dir_ / "renamed.zve");
    enc = wide(dir_ / "renamed.zve");
    master = master_pW;
    EXPECT_FALSE(decrypt_file(none, enc, master, true, err, nullptr));
    EXPECT_FALSE(err.IsEmpty());
    master_pW = u"";
}

TEST_F(ContainerTest, StoredNameIsReadWithoutDecrypting) {
    write_bytes(dir_ / "x.txt", noise(50));
    TString path = wide(dir_ / "x.txt"), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', true, err));
    TString name, k(KEY);
    EXPECT_TRUE(get_original(name, path, k, err));
    EXPECT_EQ(narrow(name), dir_ / "x.txt");
    TString missing = wide(dir_ / "none.zve");
    EXPECT_FALSE(get_original(name, missing, k, err));
    EXPECT_EQ(narrow(err), "Cannot open file");
    bool r = false, f = false;
    EXPECT_EQ(get_etype(missing, r, f), '?');
}

TEST_F(ContainerTest, SourceIsErasedOnlyAfterTheContainerIsComplete) {
    const std::string file = dir_ / "keep.txt";
    write_bytes(file, noise(100000));
    TString path = wide(file), key(KEY), err;
    {
        // Every byte is written; only the move into place, the last step, fails.
        plat::os::TFailingFiles files;
        files.fail_next_rename(5, ".tmp");
        EXPECT_FALSE(encrypt(path, key, 'S', false, err));
    }
    // The system's reason goes below: here the refused rename's.
    EXPECT_EQ(narrow(err), "Cannot create the encrypted file\n   Permission denied");
    EXPECT_EQ(read_bytes(file), noise(100000));
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"keep.txt"});

    path = wide(file);
    key = KEY;
    ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"keep_txt.zve"});
    TString none;
    ASSERT_TRUE(decrypt_file(none, path, key, false, err, nullptr)) << narrow(err);
    EXPECT_EQ(read_bytes(file), noise(100000));
}

} // namespace

namespace {

// Containers whose packed content is an archive made by someone else: the stored entry
// names never decide where anything goes.
TEST_F(ContainerTest, CraftedArchivesInsideAContainerAreRefused) {
    struct TCase {
        const char* archive;
        const char* header;
    };
    for (const TCase c : {TCase{"dotdot.zip", "1TC"}, TCase{"absolute.zip", "1TC"}, TCase{"symlink.zip", "1TC"},
                          TCase{"duplicate.zip", "1SC"}, TCase{"foreign.zip", "1SC"}}) {
        SCOPED_TRACE(c.archive);
        TTempDir dir;
        const auto zip = read_bytes(std::string(ZELVANE_TEST_DATA) + "/zip/" + c.archive);
        ASSERT_LT(zip.size(), 32768u);
        write_bytes(dir / "crafted.zve", craft_container(c.header, u"/x/crafted", zip, KEY, true, false));
        TString enc = wide(dir / "crafted.zve"), key(KEY), err, none;
        EXPECT_FALSE(decrypt_file(none, enc, key, false, err, nullptr));
        EXPECT_FALSE(err.IsEmpty());
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"crafted.zve"});
        EXPECT_FALSE(exists(dir / "evil.txt"));
    }
}

// A multi-entry folder archive made elsewhere is fine as a folder.
TEST_F(ContainerTest, ForeignFolderArchiveUnpacks) {
    const auto zip = read_bytes(std::string(ZELVANE_TEST_DATA) + "/zip/foreign.zip");
    write_bytes(dir_ / "f.zve", craft_container("1TC", u"C:\\Users\\x\\Sammlung", zip, KEY, true, false));
    TString enc = wide(dir_ / "f.zve"), key(KEY), err, none;
    ASSERT_TRUE(decrypt_file(none, enc, key, false, err, nullptr)) << narrow(err);
    EXPECT_EQ(narrow(enc), dir_ / "Sammlung");
    EXPECT_TRUE(exists(dir_ / "Sammlung/readme.txt"));
}

} // namespace

namespace {

TEST_F(ContainerTest, HeaderLettersForEveryKindOfSource) {
    struct TCase {
        char type;
        const char* kind; // "small", "large", "packed", "folder"
        const char* header;
    };
    const TCase cases[] = {
        {'S', "small", "1Su"}, {'S', "large", "1SU"}, {'S', "packed", "1SC"}, {'S', "folder", "1TC"},
        {'s', "small", "1su"}, {'s', "large", "1sU"}, {'s', "packed", "1sC"}, {'s', "folder", "1tC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + c.kind);
        TTempDir dir;
        const std::string kind = c.kind;
        const std::string source = dir / "src";
        if (kind == "folder") {
            fs::create_directories(source + "/inner");
            write_bytes(source + "/inner/a.bin", noise(10));
        } else {
            write_bytes(source, kind == "small" ? noise(100) : kind == "large" ? noise(40000) : repetitive(40000));
        }
        TString path = wide(source), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, c.type, false, err)) << narrow(err);
        const auto bytes = read_bytes(narrow(path));
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), c.header);
        bool random_name = false, is_file = false;
        EXPECT_EQ(get_etype(path, random_name, is_file), 'S');
        EXPECT_EQ(random_name, c.type == 's');
        EXPECT_EQ(is_file, kind != "folder");
        TString none;
        ASSERT_TRUE(decrypt_file(none, path, key, false, err, nullptr)) << narrow(err);
        EXPECT_EQ(narrow(path), source);
    }
}

} // namespace

namespace {

TEST_F(ContainerTest, StoredNameRenamesTheSourceOnlyForASuccessfulRun) {
    write_bytes(dir_ / "edit-copy.txt", noise(200));
    TString path = wide(dir_ / "edit-copy.txt"), key(KEY), err, stored = wide(dir_ / "original.txt");
    TString missing = wide(dir_ / "no-such-folder");
    EXPECT_FALSE(encrypt_file(missing, path, key, 'S', false, err, true, &stored));
    EXPECT_EQ(narrow(err), "Cannot create the encrypted file\n   No such file or directory");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"edit-copy.txt"});

    TString none;
    ASSERT_TRUE(encrypt_file(none, path, key, 'S', false, err, true, &stored)) << narrow(err);
    EXPECT_EQ(narrow(path), dir_ / "edit-copy_txt.zve");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"edit-copy_txt.zve"});
    TString original;
    ASSERT_TRUE(decrypt_file(none, path, key, false, err, &original)) << narrow(err);
    EXPECT_EQ(narrow(original), dir_ / "original.txt");
    EXPECT_EQ(narrow(path), dir_ / "original.txt");
    EXPECT_EQ(read_bytes(dir_ / "original.txt"), noise(200));
}

} // namespace

namespace {

TEST_F(ContainerTest, SourceOfTwoGigabytesIsRefusedBeforeAnythingIsDone) {
    const std::string file = dir_ / "huge.img";
    write_bytes(file, {1});
    fs::resize_file(file, uint64_t{1} << 31); // sparse: no disk space needed
    TString path = wide(file), key(KEY), err;
    EXPECT_FALSE(encrypt(path, key, 'S', false, err));
    EXPECT_EQ(narrow(err), "The file is too large: files of 2 GB or more are not supported");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"huge.img"});
}

} // namespace

namespace {

// A container renamed to the name it holds, or linked under it: its output would take the
// container's place, and the erase of the container would take the output with it.
TEST_F(ContainerTest, OutputThatWouldBeTheContainerItselfIsRefused) {
    struct TCase {
        const char* what;
        bool folder;
        bool link; // a second name for the container instead of a rename
        bool keep;
    };
    const TCase cases[] = {
        {"renamed, keep off", false, false, false},
        {"renamed, keep on", false, false, true},
        {"linked, keep off", false, true, false},
        {"folder renamed, keep off", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::string source = dir / (c.folder ? "Photos" : "report.pdf");
        if (c.folder) {
            fs::create_directories(source);
            write_bytes(source + "/a.jpg", noise(3000));
        } else {
            write_bytes(source, noise(3000));
        }
        TString path = wide(source), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        const auto container = read_bytes(narrow(path));
        if (c.link)
            fs::create_hard_link(narrow(path), source);
        else
            fs::rename(narrow(path), source);
        TString enc = wide(source), none, k(KEY);
        EXPECT_FALSE(decrypt_file(none, enc, k, c.keep, err, nullptr));
        EXPECT_NE(narrow(err).find("would take the place of the encrypted file"), std::string::npos) << narrow(err);
        EXPECT_EQ(read_bytes(source), container);
        EXPECT_EQ(names_in(dir.path()).size(), c.link ? 2u : 1u);
    }
}

} // namespace

namespace {

// A small packed container can unpack to far more than the disk holds: the sizes its archive
// declares are held against the free space before anything is unpacked.
TEST_F(ContainerTest, PackedContentLargerThanTheFreeSpaceIsRefusedBeforeUnpacking) {
    const std::string file = dir_ / "log.txt";
    write_bytes(file, repetitive(20 << 20));
    TString path = wide(file), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
    const auto container = read_bytes(narrow(path));
    ASSERT_LT(container.size(), 1u << 20);
    plat::os::set_mounted_spaces(std::vector<plat::os::TMountedSpace>{{dir_.path(), {10 << 20, 1ull << 40}}});
    TString none, k(KEY);
    EXPECT_FALSE(decrypt_file(none, path, k, false, err, nullptr));
    plat::os::set_mounted_spaces(std::nullopt);
    // Told as a single file's check tells it: the file, its folder, and the room in MB.
    const std::string want = "There is not enough room on the disk for:\n   " + (dir_ / "log.txt") +
                             "\nin the folder:\n   " + dir_.path() +
                             "\nIt needs 20 MB, but only 10 MB are free there, of which 1024 MB must stay free.";
    EXPECT_EQ(narrow(err).substr(0, want.size()), want) << narrow(err);
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"log_txt.zve"});
    EXPECT_EQ(read_bytes(dir_ / "log_txt.zve"), container);
}

} // namespace

namespace {

// Unpacking leaves 5% of the volume free, and never more than 1 GiB: what would eat into that
// is refused before a byte is written, with the sizes in the message.
struct TRoomCase {
    const char* what;
    uint64_t volume;
    uint64_t free; // beyond the content
    int64_t over;  // bytes added to `free`
    bool unpacks;
};

std::vector<plat::os::TMountedSpace> disk_at(const std::string& root, uint64_t size, uint64_t free) {
    return {{root, {free, size}}};
}

TEST_F(ContainerTest, UnpackingKeepsAReserveOfTheVolumeFree) {
    constexpr uint64_t MiB = 1 << 20, GiB = 1ull << 30;
    const uint64_t content = MiB;
    const TRoomCase cases[] = {
        {"5% of a small volume stays free", 20 * MiB, MiB, 0, true},
        {"one byte into 5% of a small volume", 20 * MiB, MiB, -1, false},
        {"1 GiB of a large volume stays free", 100 * GiB, GiB, 0, true},
        {"one byte into 1 GiB of a large volume", 100 * GiB, GiB, -1, false},
    };
    for (const TRoomCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        write_bytes(dir / "log.txt", repetitive(content));
        TString path = wide(dir / "log.txt"), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        const auto container = read_bytes(narrow(path));
        plat::os::set_mounted_spaces(disk_at(dir.path(), c.volume, content + c.free + c.over));
        TString none, k(KEY);
        const bool done = decrypt_file(none, path, k, false, err, nullptr);
        plat::os::set_mounted_spaces(std::nullopt);
        EXPECT_EQ(done, c.unpacks) << narrow(err);
        if (c.unpacks) {
            EXPECT_EQ(read_bytes(dir / "log.txt"), repetitive(content));
            continue;
        }
        EXPECT_NE(narrow(err).find("of which " + std::to_string(c.free / MiB) + " MB must stay free."),
                  std::string::npos)
            << narrow(err);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"log_txt.zve"});
        EXPECT_EQ(read_bytes(dir / "log_txt.zve"), container);
    }
}

// A single file, packed or not, is measured against the disk before its container or its
// clear copy is begun: a disk without room says so, its 3 MiB and a little more rounded up to
// a tenth of a MB, and nothing is written.
TEST_F(ContainerTest, ASingleFileWithoutRoomIsRefusedBeforeAByteIsWritten) {
    constexpr uint64_t MiB = 1 << 20;
    for (const bool compressible : {false, true}) {
        SCOPED_TRACE(compressible ? "compressible" : "noise");
        TTempDir dir;
        const auto content = compressible ? repetitive(3 * MiB) : noise(3 * MiB);
        write_bytes(dir / "plan.txt", content);
        TString path = wide(dir / "plan.txt"), key(KEY), err;
        plat::os::set_mounted_spaces(disk_at(dir.path(), 20 * MiB, 2 * MiB));
        EXPECT_FALSE(encrypt(path, key, 'S', true, err));
        plat::os::set_mounted_spaces(std::nullopt);
        const std::string want = "There is not enough room on the disk for:\n   " + (dir / "plan_txt.zve") +
                                 "\nin the folder:\n   " + dir.path() +
                                 "\nIt needs 3.1 MB, but only 2 MB are free there";
        EXPECT_EQ(narrow(err).substr(0, want.size()), want) << narrow(err);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"plan.txt"});

        path = wide(dir / "plan.txt");
        key = KEY;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        const auto container = read_bytes(narrow(path));
        plat::os::set_mounted_spaces(disk_at(dir.path(), 20 * MiB, MiB));
        TString none, k(KEY);
        EXPECT_FALSE(decrypt_file(none, path, k, false, err, nullptr));
        plat::os::set_mounted_spaces(std::nullopt);
        // Packed or not, the same words: the archive's content is measured as the file is.
        EXPECT_EQ(narrow(err).rfind("There is not enough room on the disk for:\n   " + (dir / "plan.txt") +
                                        "\nin the folder:\n   " + dir.path() + "\nIt needs ",
                                    0),
                  0u)
            << narrow(err);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"plan_txt.zve"});
        EXPECT_EQ(read_bytes(dir / "plan_txt.zve"), container);
    }
}

// A container of some 2 MB whose folder unpacks to 2,000 MiB, on a volume it would fill to
// within 2% (the content itself would fit): refused before a byte is written. The source is
// sparse, so the test itself takes no room on the real disk.
TEST_F(ContainerTest, SmallContainerThatWouldFillTheDiskIsRefusedBeforeAByteIsWritten) {
    constexpr uint64_t MiB = 1 << 20;
    const std::string folder = dir_ / "big";
    fs::create_directories(folder);
    for (const char* name : {"a.img", "b.img"}) {
        write_bytes(folder + "/" + name, {});
        fs::resize_file(folder + "/" + name, 1000 * MiB);
    }
    TString path = wide(folder), key(KEY), err;
    // Kept, and removed here: erasing it would overwrite 2,000 MiB of the real disk.
    ASSERT_TRUE(encrypt(path, key, 'S', true, err)) << narrow(err);
    fs::remove_all(folder);
    const auto container = read_bytes(narrow(path));
    EXPECT_GT(container.size(), 1 * MiB);
    EXPECT_LT(container.size(), 3 * MiB);
    plat::os::set_mounted_spaces(disk_at(dir_.path(), 2040 * MiB, 2030 * MiB));
    bool done = true;
    size_t written = 1;
    {
        // Counts what is written in the folder, refuses nothing (the journal of work files
        // lies elsewhere).
        struct TCounter : plat::os::TFileFaults {
            explicit TCounter(std::string folder)
                : foldeR(std::move(folder)), previouS(plat::os::set_file_faults(this)) {}
            ~TCounter() override { plat::os::set_file_faults(previouS); }
            size_t before_write(const std::string& p, size_t n) override {
                if (p.rfind(foldeR, 0) == 0)
                    writteN += n;
                return n;
            }
            std::string foldeR;
            plat::os::TFileFaults* previouS;
            size_t writteN = 0;
        } files(dir_.path());
        TString none, k(KEY);
        done = decrypt_file(none, path, k, false, err, nullptr);
        written = files.writteN;
    }
    plat::os::set_mounted_spaces(std::nullopt);
    EXPECT_FALSE(done);
    EXPECT_EQ(written, 0u);
    EXPECT_NE(narrow(err).find("\nin the folder:\n   " + std::string(dir_.path()) +
                               "\nIt needs 2000 MB, but only 2030 MB are free there, of which 102 MB must stay free."),
              std::string::npos)
        << narrow(err);
    // The folder named is the user's, never the work folder unpacked into inside it.
    EXPECT_EQ(narrow(err).find(".zve-"), std::string::npos) << narrow(err);
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"big.zve"});
    EXPECT_EQ(read_bytes(dir_ / "big.zve"), container);
}

// A second disk mounted below the home folder (at ~/data here) is judged by its own room, not by
// the home volume whose root is a prefix of its name: the home volume says a terabyte is free.
TEST_F(ContainerTest, ADiskMountedBelowTheHomeFolderIsJudgedByItsOwnRoom) {
    constexpr uint64_t MiB = 1 << 20, GiB = 1ull << 30;
    plat::os::TVolume home;
    home.letter = 'C';
    home.root = dir_.path();
    home.size_known = home.free_known = true;
    home.size_bytes = home.free_bytes = 1024 * GiB;
    fs::create_directories(dir_ / "data/deep");
    fs::create_directories(dir_ / "other");
    struct TCase {
        const char* folder;
        bool unpacks;
    } const cases[] = {{"data", false}, {"data/deep", false}, {"other", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = dir_ / c.folder;
        write_bytes(folder + "/log.txt", repetitive(20 * MiB));
        TString path = wide(folder + "/log.txt"), key(KEY), err;
        ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
        plat::os::set_volume_table(std::vector<plat::os::TVolume>{home});
        plat::os::set_mounted_spaces(disk_at(dir_ / "data", 2 * GiB, 10 * MiB));
        TString none, k(KEY);
        const bool done = decrypt_file(none, path, k, false, err, nullptr);
        plat::os::set_mounted_spaces(std::nullopt);
        plat::os::set_volume_table(std::nullopt);
        EXPECT_EQ(done, c.unpacks) << narrow(err);
        if (c.unpacks) {
            EXPECT_EQ(read_bytes(folder + "/log.txt"), repetitive(20 * MiB));
            continue;
        }
        EXPECT_NE(
            narrow(err).find("\nin the folder:\n   " + folder + "\nIt needs 20 MB, but only 10 MB are free there"),
            std::string::npos)
            << narrow(err);
        EXPECT_FALSE(fs::exists(folder + "/log.txt"));
        EXPECT_TRUE(fs::exists(folder + "/log_txt.zve"));
    }
}

} // namespace

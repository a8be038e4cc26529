// Files and folders encrypted to a public key and decrypted with the matching private key,
// kept as a "_vkey.zve" container under the master password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/pubkey/formats/key_files.h"
#include "crypto/pubkey/keypair/key_pair.h"
#include "crypto/state/engine_state.h"
#include "crypto/textblock/text_block.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/ui/program_globals.h"
#include "tests/crypto/pubkey_fixture.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

class PubkeyContainerTest : public ZveTest {
protected:
    void SetUp() override {
        ZveTest::SetUp();
        prepare_sort(37500);
        master_pW = u"Test-Master-1!";
    }
    void TearDown() override {
        master_pW = u"";
        delete_sort();
        ZveTest::TearDown();
    }
    // A pair: its public key file and its private key container; false when not made.
    bool make_keys(const char* stem, TString& pub, TString& priv) {
        TKeyPair pair;
        TString error;
        if (!make_key_pair(pair, nullptr, error))
            return false;
        pub = wide(dir_ / (std::string(stem) + ".bkey"));
        if (save_public_key(pair, pub.Str_ptr()) <= 0 || save_private_key(pair, nullptr) <= 0)
            return false;
        priv = wide(dir_ / (std::string(stem) + ".vkey")); // not on disk: taken from the memory block
        TString err;
        return encrypt_private(priv, err);
    }
    TString none_;
};

TEST_F(PubkeyContainerTest, FileRoundTripWithThePrivateKey) {
    TString pub, priv;
    ASSERT_TRUE(make_keys("Mary-1", pub, priv));
    for (const size_t size : {size_t{1}, size_t{5000}, size_t{70000}}) {
        const std::string file = dir_ / "letter.txt";
        const auto content = noise(size, 3);
        write_bytes(file, content);
        TString path = wide(file), key(pub), err;
        ASSERT_TRUE(encrypt(path, key, 'A', false, err)) << narrow(err);
        auto stored = read_bytes(narrow(path));
        EXPECT_EQ(std::string(stored.begin(), stored.begin() + 2), "1A");
        EXPECT_GE(key.Length(), 9); // the drawn file key comes back for the history

        TString none, enc = path, vkey(priv);
        ASSERT_TRUE(decrypt_file(none, enc, vkey, false, err, nullptr)) << narrow(err);
        EXPECT_EQ(read_bytes(file), content);
    }
}

TEST_F(PubkeyContainerTest, FolderRoundTripAndTheWrongPrivateKey) {
    TString pub, priv, other_pub, other_priv;
    ASSERT_TRUE(make_keys("Mary-1", pub, priv));
    ASSERT_TRUE(make_keys("John-1", other_pub, other_priv));
    const std::string folder = dir_ / "papers";
    std::filesystem::create_directories(folder + "/inner");
    write_text(folder + "/a.txt", "first");
    write_text(folder + "/inner/b.txt", "second");
    TString path = wide(folder + "/"), key(pub), err;
    ASSERT_TRUE(encrypt(path, key, 'A', false, err)) << narrow(err);
    const TString enc_path(path);

    TString none, enc(enc_path), wrong(other_priv);
    EXPECT_FALSE(decrypt_file(none, enc, wrong, true, err, nullptr));
    EXPECT_EQ(narrow(err), "Error: P when reading the 1st part of the file");
    EXPECT_TRUE(exists(narrow(enc_path)));

    enc = enc_path;
    TString vkey(priv);
    ASSERT_TRUE(decrypt_file(none, enc, vkey, false, err, nullptr)) << narrow(err);
    EXPECT_EQ(read_bytes(folder + "/inner/b.txt"), (std::vector<unsigned char>{'s', 'e', 'c', 'o', 'n', 'd'}));
}

TEST_F(PubkeyContainerTest, TextRoundTripWithThePrivateKey) {
    TString pub, priv;
    ASSERT_TRUE(make_keys("Mary-1", pub, priv));
    const char16_t* plain = u"Meet at the north gate at nine. Bring the second map.";
    TString text(plain), key(pub), err;
    ASSERT_TRUE(encrypt_str(text, key, 'A', true, false, err)) << narrow(err);
    EXPECT_EQ(text.Str_ptr()[1], u'A');
    const TString block(text);
    TString vkey(priv);
    ASSERT_TRUE(decrypt_str(text, vkey, err)) << narrow(err);
    EXPECT_EQ(str(text), plain);

    // The private key already in the memory block (as a just-made pair leaves it).
    TString none, enc(priv), master(master_pW), e;
    ASSERT_TRUE(decrypt_file(none, enc, master, true, e, nullptr));
    text = block;
    TString empty;
    ASSERT_TRUE(decrypt_str(text, empty, err)) << narrow(err);
    EXPECT_EQ(str(text), plain);
    // ... and no longer there for the next text.
    text = block;
    empty = u""; // a success hands the file key back in it
    EXPECT_FALSE(decrypt_str(text, empty, err));
    EXPECT_EQ(narrow(err), "Error: 1 when reading the symmetrical pw");
}

// Checked in: a pair's public key, its private key as a "_vkey.zve" under the master
// password below, and a file and a text block encrypted to the pair.
TEST_F(PubkeyContainerTest, FrozenPairDecryptsFrozenFileAndText) {
    const std::string fixture = pubkey_data("mary");
    const char* plain = "A letter for Mary, frozen with her public key.";
    if (std::getenv("ZELVANE_WRITE_PUBKEY_FIXTURES")) {
        TKeyPair pair;
        TString creation(u"Mary-creation-key-7"), error;
        ASSERT_TRUE(make_key_pair(pair, &creation, error));
        ASSERT_GT(save_public_key(pair, wide(fixture + ".bkey").Str_ptr()), 0);
        ASSERT_GT(save_private_key(pair, nullptr), 0);
        TString priv = wide(fixture + ".vkey"), err;
        ASSERT_TRUE(encrypt_private(priv, err)) << narrow(err);
        write_text(fixture + ".txt", plain);
        TString path = wide(fixture + ".txt"), key = wide(fixture + ".bkey");
        ASSERT_TRUE(encrypt_file(none_, path, key, 'A', true, err, true, nullptr)) << narrow(err);
        std::filesystem::remove(fixture + ".txt");
        TString text(plain), tkey = wide(fixture + ".bkey");
        ASSERT_TRUE(encrypt_str(text, tkey, 'A', true, false, err));
        write_text(fixture + "_block.txt", narrow(text));
    }
    // Decrypt a copy, so the checked-in files stay as they are.
    std::filesystem::copy_file(fixture + "_txt.zve", dir_ / "mary_txt.zve");
    TString enc = wide(dir_ / "mary_txt.zve"), vkey = wide(fixture + "_vkey.zve"), err;
    ASSERT_TRUE(decrypt_file(none_, enc, vkey, true, err, nullptr)) << narrow(err);
    const auto bytes = read_bytes(narrow(enc));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), plain);

    const auto block = read_bytes(fixture + "_block.txt");
    TString text = wide(std::string(block.begin(), block.end())), tkey = wide(fixture + "_vkey.zve");
    ASSERT_TRUE(decrypt_str(text, tkey, err)) << narrow(err);
    EXPECT_EQ(narrow(text), plain);
}

} // namespace

// What an encryption or a decryption leaves in the engine's memory: no clear content in the
// memory block and no key in the pair tables or the generator bank, whichever way it ended;
// a deciphered private key alone stays, being the result. The developer instruments that
// look at the block and at the cipher.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/state/engine_state.h"
#include "crypto/textblock/text_block.h"
#include "foundation/diag/messages.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/ui/program_globals.h"
#include "tests/crypto/pubkey_fixture.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;

// Puts encryptions and decryptions through the engine and then inspects the global arrays they
// worked in. The fixture records the generator bank before each test body, and the helpers compare
// the block, the pair tables and the bank with their cleared or recorded state afterwards. One
// table of runs covers success, a wrong key, key files, plain text and reading a name; the private
// key, which must stay in the block, has a test of its own. The last two tests use the same
// globals through save_block and test_sym.
template <typename T, size_t N> bool all_zero(const T (&a)[N]) {
    return std::all_of(std::begin(a), std::end(a), [](T v) { return v == T{}; });
}

// The bank as module initialisation leaves it.
struct TBank {
    // Whole arrays are kept, not just the first num_RNG entries, so a value left behind the
    // entries in use still makes two banks differ.
    long long key[MAX_RNG], mult[MAX_RNG], offset[MAX_RNG], seed[MAX_RNG], modulus[MAX_RNG], encoding[MAX_RNG];
    int count;
    static TBank now() {
        TBank b{};
        std::copy(keY, keY + MAX_RNG, b.key);
        std::copy(r_mulT, r_mulT + MAX_RNG, b.mult);
        std::copy(r_offseT, r_offseT + MAX_RNG, b.offset);
        std::copy(init_seeD, init_seeD + MAX_RNG, b.seed);
        std::copy(mod_diV, mod_diV + MAX_RNG, b.modulus);
        std::copy(encoding_seeD, encoding_seeD + MAX_RNG, b.encoding);
        b.count = num_RNG;
        return b;
    }
    bool operator==(const TBank& o) const {
        return std::equal(key, key + MAX_RNG, o.key) && std::equal(mult, mult + MAX_RNG, o.mult) &&
               std::equal(offset, offset + MAX_RNG, o.offset) && std::equal(seed, seed + MAX_RNG, o.seed) &&
               std::equal(modulus, modulus + MAX_RNG, o.modulus) &&
               std::equal(encoding, encoding + MAX_RNG, o.encoding) && count == o.count;
    }
};

// The flag and the bytes are both checked: a lowered tables_keyeD over filled cells would still
// leave key material in memory.
bool tables_cleared() {
    return !tables_keyeD && all_zero(trans_matriX.cell) && all_zero(trans_matriX.assigned) &&
           all_zero(decoding_matriX.cell) && all_zero(decoding_matriX.assigned) && all_zero(choiceS);
}

// Looks at the whole array whatever block_leN says, because resetting the length alone would leave
// the content readable behind it.
bool block_cleared() { return all_zero(memory_blocK) && block_leN == 0; }

class EngineClearTest : public ZveTest {
protected:
    void SetUp() override {
        ZveTest::SetUp();
        prepare_sort(37500);
        master_pW = u"Test-Master-1!";
        // Taken before the test body runs any encryption or decryption, so a later difference
        // comes from the operation under test.
        fresh_bank_ = TBank::now();
        fs::copy_file(pubkey_data("mary_vkey.zve"), dir_ / "mary_vkey.zve");
    }
    void TearDown() override {
        // The master password is a global and would outlive the test, so it is emptied here.
        master_pW = u"";
        delete_sort();
        ZveTest::TearDown();
    }
    TBank fresh_bank_{};
};

TEST_F(EngineClearTest, NothingOfTheContentOrTheKeyStaysAfterAnyEncryptOrDecrypt) {
    const std::string plain = dir_ / "letter.txt";
    const std::string text = "Dear Mary, the meeting is at nine. Nobody else may read this.";
    const std::string public_key = pubkey_data("mary.bkey");
    const std::string private_key = dir_ / "mary_vkey.zve";
    struct TRun {
        const char* what;
        bool expect_ok;
        std::function<bool()> run;
    };
    // Writes the letter afresh on every call, since the cleanup between runs deletes it.
    // encrypt_file changes path to name the container, and that is what the caller gets back to
    // decrypt.
    auto encrypt_with = [&](char type, const std::string& key_text) {
        write_text(plain, text);
        TString path = wide(plain), key = wide(key_text), err, none;
        const bool ok = encrypt_file(none, path, key, type, false, err, true, nullptr);
        EXPECT_TRUE(ok) << narrow(err);
        return narrow(path);
    };
    // The error text is dropped because one run is meant to fail; the caller compares only the
    // result with expect_ok.
    auto decrypt_with = [&](const std::string& container, const std::string& key_text) {
        TString path = wide(container), key = wide(key_text), err, none;
        return decrypt_file(none, path, key, true, err, nullptr);
    };
    const std::string secret = narrow(TString(KEY));
    const TRun runs[] = {
        {"encrypt, secret key", true, [&] { return !encrypt_with('S', secret).empty(); }},
        {"decrypt, secret key", true,
         [&] {
             const std::string c = encrypt_with('S', secret);
             // With the letter gone, its name is free and the decryption meets no namesake.
             // fs::remove also accepts a file that is already missing.
             fs::remove(plain);
             return decrypt_with(c, secret);
         }},
        {"decrypt, wrong key", false,
         [&] {
             const std::string c = encrypt_with('S', secret);
             fs::remove(plain);
             // A failed decryption has to clear the block, the tables and the bank just as a
             // successful one does.
             return decrypt_with(c, "Not-The-Key_2026");
         }},
        {"encrypt, public key", true, [&] { return !encrypt_with('A', public_key).empty(); }},
        {"decrypt, private key opened on the way", true,
         [&] {
             const std::string c = encrypt_with('A', public_key);
             fs::remove(plain);
             // The key here is the path of a container that must itself be deciphered first, so
             // the private key passes through the engine too and must not remain in the block
             // afterwards.
             return decrypt_with(c, private_key);
         }},
        {"text, encrypt and decrypt", true,
         [&] {
             TString block = wide(text), key(KEY), err;
             // The tables are checked between the two halves, because the decryption's own
             // clearing would hide anything the encryption had left.
             if (!encrypt_str(block, key, 'S', true, true, err) || !tables_cleared())
                 return false;
             key = KEY;
             return decrypt_str(block, key, err) && narrow(block) == text;
         }},
        {"the original name read ahead", true,
         [&] {
             const std::string c = encrypt_with('A', public_key);
             TString name, path = wide(c), key = wide(private_key), err;
             return get_original(name, path, key, err);
         }},
    };
    for (const TRun& r : runs) {
        SCOPED_TRACE(r.what);
        // EXPECT rather than ASSERT lets a failed run still reach the cleanup below, so the next
        // run starts with only the private key's container in the folder.
        EXPECT_EQ(r.run(), r.expect_ok);
        EXPECT_TRUE(block_cleared());
        EXPECT_TRUE(tables_cleared());
        EXPECT_TRUE(TBank::now() == fresh_bank_);
        for (const std::string& name : names_in(dir_.path()))
            if (name != "mary_vkey.zve")
                fs::remove_all(dir_ / name);
    }
}

// The private key is what its container's decryption gives: it stays in the block for the
// key wrap, while its tables go.
TEST_F(EngineClearTest, ADecipheredPrivateKeyStaysInTheBlock) {
    TString none, path = wide(dir_ / "mary_vkey.zve"), master(master_pW), err;
    ASSERT_TRUE(decrypt_file(none, path, master, true, err, nullptr)) << narrow(err);
    // A positive length over a zeroed block would give the key wrap nothing to use, so the length
    // and the bytes are checked separately.
    EXPECT_GT(block_leN, 0);
    EXPECT_FALSE(all_zero(memory_blocK));
    EXPECT_TRUE(tables_cleared());
    EXPECT_TRUE(TBank::now() == fresh_bank_);
}

TEST_F(EngineClearTest, SaveBlockWritesTheBytesInUseForTheUserAlone) {
    // The zero byte would cut short a write that treats the block as a string, and 0xFF and the
    // newline would show a text conversion.
    const std::vector<unsigned char> bytes = {'Z', 0, 0xFF, '\n', 7};
    std::copy(bytes.begin(), bytes.end(), file_blocK);
    file_blocK[5] = 'x'; // behind block_leN: not written
    block_leN = static_cast<int>(bytes.size());
    const std::string file = dir_ / "block.bin";
    ASSERT_TRUE(save_block(wide(file).Str_ptr()));
    EXPECT_EQ(read_bytes(file), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777u, 0600u);

    // A length out of range writes nothing, and an earlier file keeps its bytes.
    for (const int bad : {-1, FILE_BLOCK_CAPACITY + 1}) {
        // The two values lie just outside the range, one below zero and one above the capacity.
        // Reading the five earlier bytes back shows that the length is refused before the file is
        // truncated.
        block_leN = bad;
        EXPECT_FALSE(save_block(wide(file).Str_ptr()));
        EXPECT_EQ(read_bytes(file), bytes);
    }
}

TEST_F(EngineClearTest, TheCipherSelfTestSaysSameAndLeavesNoTables) {
    set_test_mode(true);
    TString key(KEY);
    const bool same = test_sym(key);
    // Switched off before the first ASSERT, which would leave the test at once and carry the
    // global mode into later tests.
    set_test_mode(false);
    EXPECT_TRUE(same);
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(ui_->boxes[0].title, u"Testing:");
    EXPECT_EQ(ui_->boxes[0].text, u"Same");
    EXPECT_TRUE(tables_cleared());
    // Outside test mode the outcome is the same and nothing is shown.
    ui_->boxes.clear();
    EXPECT_TRUE(test_sym(key));
    EXPECT_EQ(boxes(), 0u);
}

} // namespace

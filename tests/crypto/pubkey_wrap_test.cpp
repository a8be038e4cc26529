/*
 * Checks the wrapping of a file key with a public key and its recovery with the private one. Store
 * turns the key text into a ternary polynomial and Recall reverses it; append_epw writes the
 * wrapped key block to a file or a text, and read_epw reads it back and returns a result letter.
 * Key files lie in a work folder of the fixture, and a null path selects the shared memory block
 * instead. RING_ORDER and NTRU_Q must be set before a pair is made.
 */
#include "crypto/pubkey/wrap/key_wrap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "crypto/bank/generator_bank.h"
#include "crypto/charset/character_sets.h"
#include "crypto/pubkey/formats/key_files.h"
#include "crypto/pubkey/keypair/draw_source.h"
#include "crypto/pubkey/keypair/key_pair.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"
#include "tests/crypto/pubkey_fixture.h"
#include "tests/crypto/vector_file.h"
#include "tests/support/text_printers.h"
#include "tests/support/work_folder.h"

namespace {

std::u16string u16(const std::string& s) { return utf16_of(s); }

class WrapTest : public PubkeyTest {
protected:
    void SetUp() override {
        PubkeyTest::SetUp();
        dir_ = make_work_folder("pubkey-wrap");
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        PubkeyTest::TearDown();
    }
    std::u16string path(const char* name) { return u16((dir_ / name).string()); }

    // Writes a fresh pair's key files; the public key's path.
    std::u16string write_pair(TKeyPair& pair, const char* stem) {
        // A function that returns a value cannot use the ASSERT macros, so failures are recorded
        // here and the path is returned all the same. The pair belongs to the ring set at the time
        // of the call.
        TString error;
        EXPECT_TRUE(make_key_pair(pair, nullptr, error));
        const std::u16string pub = path((std::string(stem) + ".bkey").c_str());
        const std::u16string priv = path((std::string(stem) + ".vkey").c_str());
        EXPECT_GT(save_public_key(pair, pub.c_str()), 0);
        EXPECT_GT(save_private_key(pair, priv.c_str()), 0);
        return pub;
    }

    std::filesystem::path dir_;
};

TString random_key(std::mt19937& gen, int len) {
    // Both limits are included, hence ALLOWED_SIZE - 1. A key may start with '0', which append_epw
    // then strips.
    std::uniform_int_distribution<int> pick(0, ALLOWED_SIZE - 1);
    TString key;
    for (int i = 0; i < len; ++i)
        key << static_cast<char16_t>(allowed_charS[pick(gen)]);
    return key;
}

TEST_F(WrapTest, StoreAndRecallGroupNineCharactersFromTheEnd) {
    struct Case {
        const char16_t* key;
        int highest_group_end; // last coefficient index the groups may reach
        const char16_t* recalled;
    };
    for (const Case& c : {Case{u"abcdefghi", 36, u"abcdefghi"}, Case{u"Zabcdefghi", 73, u"Zabcdefghi"},
                          Case{u"x0bcdefghi", 73, u"x0bcdefghi"}, Case{u"00abcdefghi", 36, u"abcdefghi"},
                          Case{u"123456789012345678901234567890123456789012345", 184,
                               u"123456789012345678901234567890123456789012345"}}) {
        TString key(c.key);
        TPolynomial m(-3);
        ASSERT_TRUE(m.Store(key)) << to_utf8(c.key);
        // Store also rewrites the caller's key without leading zeros, so "00abcdefghi" shrinks to
        // nine characters and one group. The '0' in "x0bcdefghi" starts a group but not the key,
        // and must survive.
        EXPECT_EQ(str(key), c.recalled);
        EXPECT_LE(m.Order(), c.highest_group_end) << to_utf8(c.key);
        // A group takes 37 coefficients: nine characters end by index 36, ten by 73 and forty-five
        // by 5 * 37 - 1 = 184. The lower limit shows that the last group really is in use.
        EXPECT_GT(m.Order(), c.highest_group_end - 37) << to_utf8(c.key);
        TString back;
        m.Recall(back);
        EXPECT_EQ(str(back), c.recalled);
    }
    // Forty-six characters would need a sixth group, one more than Store takes.
    TString too_long(u"1234567890123456789012345678901234567890123456");
    TPolynomial m(-3);
    EXPECT_FALSE(m.Store(too_long));
    EXPECT_TRUE(reported(u"num_groups=6 is OOR in TP:Store()\nmsg len=46"));
    // The modulus must be 3 for a key to be stored.
    TPolynomial q(-4093);
    EXPECT_FALSE(q.Store(too_long));
    TPolynomial zero(-3);
    // Recalling from a zero polynomial replaces the old text with the empty key instead of leaving
    // it.
    TString empty(u"x");
    zero.Recall(empty);
    EXPECT_EQ(str(empty), u"");
}

TEST_F(WrapTest, WrapAndUnwrapAcrossRings) {
    std::mt19937 gen(11);
    struct Ring {
        int n, q;
    };
    for (const Ring ring :
         {Ring{821, 4093}, Ring{821, 4283}, Ring{857, 4093}, Ring{857, 4283}, Ring{838, 4177}, Ring{826, 4211}}) {
        RING_ORDER = ring.n;
        NTRU_Q = ring.q;
        TKeyPair pair;
        const std::u16string pub = write_pair(pair, "pair");
        const std::u16string priv = path("pair.vkey");
        for (int round = 0; round < 12; ++round) {
            // Lengths run from 9 to 42 characters, under the limit of 45. original is kept because
            // append_epw can shorten key.
            TString key = random_key(gen, 9 + round * 3), original(key);
            // File form, with data after the key block.
            TDiskFile out;
            ASSERT_TRUE(out.Open(path("data.zve").c_str(), u"wb"));
            ASSERT_GT(append_epw(key, out, pub.c_str()), 0);
            const unsigned char tail[] = {1, 2, 3};
            out.Put_block(tail, 3);
            out.Close();
            TDiskFile in;
            ASSERT_TRUE(in.Open(path("data.zve").c_str(), u"rb"));
            TString back;
            // 'Y' because the three tail bytes follow the key block; the text form below ends with
            // its block and gives 'L'.
            EXPECT_EQ(read_epw(in, priv.c_str(), back), 'Y') << ring.n << " " << ring.q;
            // The comparison is with key as append_epw left it, without leading zeros, and not
            // with the drawn text.
            EXPECT_EQ(str(back), str(key));
            in.Close();
            // Text form, the private key through the memory block.
            TString text;
            key = original;
            ASSERT_GT(append_epw(key, text, pub.c_str()), 0);
            // The private key has to be put into the memory block anew in each round, since
            // read_epw empties the block after use.
            ASSERT_GT(save_private_key(pair, nullptr), 0);
            TString unwrapped;
            EXPECT_EQ(read_epw(text, nullptr, unwrapped), 'L');
            EXPECT_EQ(str(unwrapped), str(key));
            EXPECT_EQ(block_leN, 0); // the private key does not stay in the block
        }
    }
}

TEST_F(WrapTest, WrongPrivateKeyAndMismatchedRings) {
    TKeyPair mine, other;
    const std::u16string pub = write_pair(mine, "mine");
    write_pair(other, "other");
    TString key(u"someFileKey123"), text;
    ASSERT_GT(append_epw(key, text, pub.c_str()), 0);
    // Reading takes the block out of the text, so a copy is used here and text stays whole for the
    // last check of the test.
    TString copy(text), back;
    EXPECT_EQ(read_epw(copy, path("other.vkey").c_str(), back), 'P');

    // A key block of N = 823 against a private key of N = 821.
    RING_ORDER = 823;
    TKeyPair wide;
    const std::u16string wide_pub = write_pair(wide, "wide");
    TString wide_text;
    ASSERT_GT(append_epw(key, wide_text, wide_pub.c_str()), 0);
    // The ring is compared before the key is recovered: a different N gives 'N', while a wrong key
    // of the same ring gives 'P'.
    EXPECT_EQ(read_epw(wide_text, path("mine.vkey").c_str(), back), 'N');

    // Damaged key blocks.
    TString cut(u"e0");
    // 'H' is a header cut short and 'U' an unknown method; '1' below is a private key file that
    // cannot be read.
    EXPECT_EQ(read_epw(cut, path("mine.vkey").c_str(), back), 'H');
    TString unknown(u"x00~");
    EXPECT_EQ(read_epw(unknown, path("mine.vkey").c_str(), back), 'U');
    EXPECT_EQ(read_epw(text, path("missing.vkey").c_str(), back), '1');
}

TEST_F(WrapTest, PublicKeyFileProblems) {
    TString key(u"someFileKey123"), text;
    // The results tell the causes apart: 0 for no public key given, -1 for a key file that is
    // missing or incomplete, -3 for a file key that is too long.
    EXPECT_EQ(append_epw(key, text, nullptr), 0);
    EXPECT_TRUE(reported(u"Public key not given (in append_epw)"));
    TDiskFile out;
    ASSERT_TRUE(out.Open(path("o.zve").c_str(), u"wb"));
    EXPECT_EQ(append_epw(key, out, path("missing.bkey").c_str()), -1);
    EXPECT_TRUE(reported(u"(1)"));
    TKeyPair pair;
    const std::u16string pub = write_pair(pair, "half");
    TPolynomial only(pair.h1), none(-4093);
    // The block is emptied first, so that it holds h1 alone when it is written to one.bkey.
    block_leN = 0;
    ASSERT_TRUE(only.AppendFile(nullptr));
    {
        // The inner scope closes the stream, which puts the bytes on disk before append_epw opens
        // the file.
        std::ofstream f(dir_ / "one.bkey", std::ios::binary);
        f.write(reinterpret_cast<const char*>(file_blocK), block_leN);
    }
    // read_poly accepts a single polynomial with 'Y', but a public key needs both h1 and h2, so
    // wrapping must still fail.
    EXPECT_EQ(append_epw(key, out, path("one.bkey").c_str()), -1);
    TString long_key(u"1234567890123456789012345678901234567890123456");
    EXPECT_EQ(append_epw(long_key, out, pub.c_str()), -3);
    TString leading(u"000abcdefghijk");
    EXPECT_GT(append_epw(leading, out, pub.c_str()), 0);
    EXPECT_EQ(str(leading), u"abcdefghijk");
    out.Close();

    // A private key source that holds only P1 unwraps the empty key.
    TString block;
    TString k2(u"abcdefghijk");
    ASSERT_GT(append_epw(k2, block, pub.c_str()), 0);
    // The block gets P1 without f. The result must be 'P', and the old "x" in back must be gone,
    // so that no stale text passes for a key.
    block_leN = 0;
    ASSERT_TRUE(pair.P1.AppendFile(nullptr));
    TString back(u"x");
    EXPECT_EQ(read_epw(block, nullptr, back), 'P');
    EXPECT_EQ(str(back), u"");
}

// Frozen: a pair from a creation key, stored as key files, and a key block made with the
// bank keyed from a fixed text, so the wrap's r is fixed too.
TEST_F(WrapTest, KnownAnswerPairAndKeyBlock) {
    const auto groups = read_vectors(pubkey_data("key_wrap.vec"));
    ASSERT_FALSE(groups.empty());
    for (const TVectorGroup& g : groups) {
        SCOPED_TRACE("vector at line " + std::to_string(g.line));
        RING_ORDER = std::stoi(g.get("N"));
        NTRU_Q = std::stoi(g.get("Q"));
        TString creation(utf16(g.get("CreationKey")).c_str()), error;
        TKeyPair pair;
        ASSERT_TRUE(make_key_pair(pair, &creation, error));
        // With a null path the key file's bytes land in the memory block, where they are hashed;
        // the private key then replaces the public one.
        ASSERT_GT(save_public_key(pair, nullptr), 0);
        EXPECT_EQ(fnv64(file_blocK, static_cast<size_t>(block_leN)), g.get("PublicHash"));
        ASSERT_GT(save_private_key(pair, nullptr), 0);
        EXPECT_EQ(fnv64(file_blocK, static_cast<size_t>(block_leN)), g.get("PrivateHash"));
        const std::u16string pub = path("kat.bkey");
        ASSERT_GT(save_public_key(pair, pub.c_str()), 0);

        TString seed(utf16(g.get("WrapSeed")).c_str());
        // The bank is keyed after the pair is made and right before the wrap. Anything that drew
        // from it in between would shift r and change the hash of the text block.
        ASSERT_TRUE(create_keys_pw(seed));
        TScopedDrawSource bank(TDrawSource::bank);
        TString key(utf16(g.get("Key")).c_str()), text;
        ASSERT_GT(append_epw(key, text, pub.c_str()), 0);
        const std::string block = to_utf8(str(text));
        EXPECT_EQ(fnv64(reinterpret_cast<const unsigned char*>(block.data()), block.size()), g.get("TextBlockHash"));

        // The frozen key files decrypt the frozen text block.
        const std::string fixture = pubkey_data(g.get("Fixture").c_str());
        std::ifstream t(fixture + ".txt");
        std::string stored((std::istreambuf_iterator<char>(t)), std::istreambuf_iterator<char>());
        // The line end has to go, because text after the block would make read_epw answer 'Y'
        // instead of 'L'.
        while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r'))
            stored.pop_back();
        TString stored_text(utf16(stored).c_str()), back;
        EXPECT_EQ(read_epw(stored_text, u16(fixture + ".vkey").c_str(), back), 'L');
        EXPECT_EQ(str(back), str(key));
        TPolynomial h1(0), h2(0);
        EXPECT_EQ(read_poly(h1, h2, 0, 0, u16(fixture + ".bkey").c_str()), 'Y');
        EXPECT_TRUE(h1.Eq(pair.h1));
        EXPECT_TRUE(h2.Eq(pair.h2));
        // With this variable set, the run replaces the stored fixture files after checking the old
        // ones, so a first run can fail and still write new files. The hashes in key_wrap.vec are
        // not rewritten and have to be updated by hand.
        if (std::getenv("ZELVANE_WRITE_PUBKEY_FIXTURES")) {
            save_public_key(pair, u16(fixture + ".bkey").c_str());
            save_private_key(pair, u16(fixture + ".vkey").c_str());
            std::ofstream(fixture + ".txt") << block << "\n";
        }
    }
}

} // namespace

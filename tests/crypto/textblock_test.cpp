// Encrypted text blocks: round trips, header letters, refusals of damaged, foreign and
// oversized blocks, and a frozen block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "crypto/charset/character_sets.h"
#include "crypto/textblock/text_block.h"
#include "foundation/text/text_limits.h"
#include "tests/crypto/compress_fixture.h"
#include "tests/support/text_printers.h"

namespace {

class TextBlockTest : public CompressTest {
protected:
    // Encrypts with the given key, then decrypts; returns the block.
    std::u16string round_trip(const std::u16string& plain, const char16_t* secret, bool checksum = true,
                              bool salt = false) {
        // encrypt_str replaces the text by the block in the same variable, so plain is kept apart
        // for the final comparison.
        TString text(plain.c_str());
        TString key(secret);
        TString err;
        EXPECT_TRUE(encrypt_str(text, key, 'S', checksum, salt, err)) << to_utf8(str(err));
        const std::u16string block = str(text);
        for (char16_t c : block)
            EXPECT_GE(index_in_set(all_charS, ALL_CHAR_SIZE, c), 0) << "printable block";
        TString back(block.c_str());
        // Taken from key after the encryption, because encrypt_str fills in a key that was empty.
        TString key2(str(key).c_str());
        EXPECT_TRUE(decrypt_str(back, key2, err)) << to_utf8(str(err));
        EXPECT_EQ(str(back), plain);
        return block;
    }
};

constexpr const char16_t* KEY = u"Tr4vel-light#2026";

TEST_F(TextBlockTest, HeaderLettersTellPackingChecksumAndSalt) {
    const std::u16string short_text = u"Hi there";
    const std::u16string long_text = latin1_text(make_prose(3000)).Str_ptr();
    // The second letter is the kind passed in. The third tells the rest: u is unpacked with a
    // checksum, c packed, U unpacked without a checksum, v unpacked with salt and d packed with
    // salt.
    EXPECT_EQ(round_trip(short_text, KEY).substr(0, 3), u"1Su");
    EXPECT_EQ(round_trip(long_text, KEY).substr(0, 3), u"1Sc");
    EXPECT_EQ(round_trip(short_text, KEY, false).substr(0, 3), u"1SU");
    const std::u16string plain_block = round_trip(short_text, KEY, true, false);
    const std::u16string salted = round_trip(short_text, KEY, true, true);
    EXPECT_EQ(salted.substr(0, 3), u"1Sv");
    // Salt makes the block one to four characters longer, so the test accepts that range, not one
    // exact size.
    EXPECT_GE(salted.size(), plain_block.size() + 1);
    EXPECT_LE(salted.size(), plain_block.size() + 4);
    EXPECT_EQ(round_trip(long_text, KEY, true, true).substr(0, 3), u"1Sd");
}

TEST_F(TextBlockTest, AnyTextComesBack) {
    round_trip(u"", KEY);
    round_trip(u"line one\r\nline two\ttabbed ~|!-+_= done", KEY);
    round_trip(u"K\u00f6ln, \u20ac 5, \u65e5\u672c, \U0001F600 and ^ carets", KEY);
    // This many e-acutes still fit, while the same number of euro signs is refused in
    // TooLongIsRefusedNotCut, because each of those takes more room once escaped.
    round_trip(std::u16string(20000, u'\u00e9'), KEY);
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(TextBlockTest, EmptyKeyDrawsARandomKey) {
    TString text(u"draw a key for me");
    TString key;
    TString err;
    ASSERT_TRUE(encrypt_str(text, key, 'S', true, false, err));
    // The drawn key varies from run to run, so only its rules are tested: 9 to 45 characters, all
    // from the allowed set, the first one not '0'.
    EXPECT_GE(key.Length(), 9);
    EXPECT_LE(key.Length(), 45);
    EXPECT_NE(key.Str_ptr()[0], u'0');
    for (int k = 0; k < key.Length(); ++k)
        EXPECT_GE(index_in_set(allowed_charS, ALLOWED_SIZE, key.Str_ptr()[k]), 0);
    TString back(text);
    ASSERT_TRUE(decrypt_str(back, key, err));
    EXPECT_EQ(str(back), u"draw a key for me");
}

TEST_F(TextBlockTest, WrappedAndSpacedBlockStillDecrypts) {
    const std::u16string plain = latin1_text(make_prose(2000)).Str_ptr();
    const std::u16string block = round_trip(plain, KEY);
    std::u16string mailed;
    for (size_t k = 0; k < block.size(); ++k) {
        // Breaks the block every 60 characters as a mail program might and adds a blank and a tab
        // at every 17th. Position 0 gets them too, so the block also starts with white space; at
        // 1020, a multiple of both, only the line break goes in.
        if (k > 0 && k % 60 == 0)
            mailed += u"\r\n  ";
        else if (k % 17 == 0)
            mailed += u" \t";
        mailed += block[k];
    }
    TString text(mailed.c_str());
    TString key(KEY);
    TString err;
    ASSERT_TRUE(decrypt_str(text, key, err)) << to_utf8(str(err));
    EXPECT_EQ(str(text), plain);
}

struct TRefusal {
    const char* what;
    std::u16string block;
    const char16_t* key;
    // Null where any message will do, as long as there is one.
    const char16_t* err;
};

TEST_F(TextBlockTest, DamagedForeignAndWrongKeyBlocksAreRefusedCleanly) {
    const std::u16string plain = u"Meet at the north gate at nine.";
    const std::u16string block = round_trip(plain, KEY);
    std::u16string flipped = block;
    // Index 10 lies behind the three header letters, so the header still reads well and the damage
    // has to be noticed later on.
    flipped[10] = flipped[10] == u'x' ? u'y' : u'x';
    const TRefusal cases[] = {
        {"lost last three", block.substr(0, block.size() - 3), KEY, u"The checksum of the text should be: "},
        {"wrong key", block, u"Another-key-42", nullptr},
        {"one character changed", flipped, KEY, nullptr},
        {"foreign text", u"Dear Sir, thank you for your letter.", KEY, u"Cannot read header of text"},
        {"no key", block, u"", u"Secret key is missing"},
        {"public-key block", u"1AU" + block, u"", u"when reading the symmetrical pw"},
        // A secret key typed for a public-key block is no path to open, and never shown.
        {"public-key block, typed key", u"1AU" + block, u"Typed-Secret-77", u"when reading the symmetrical pw"},
        {"empty", u"", KEY, u"Cannot read header of text"},
        {"wrong key, no checksum",
         [] {
             // Made without a checksum, so the wrong key has to be noticed by some other means
             // than comparing checksums.
             TString t(u"no checksum here");
             TString k(KEY);
             TString e;
             encrypt_str(t, k, 'S', false, false, e);
             return str(t);
         }(),
         u"Another-key-42", u"The key does not fit this text"},
    };
    for (const auto& c : cases) {
        TString text(c.block.c_str());
        TString key(c.key);
        TString err;
        EXPECT_FALSE(decrypt_str(text, key, err)) << c.what;
        // A refusal leaves both arguments as they were, so the caller still has the block and the
        // typed key for another try.
        EXPECT_EQ(str(text), c.block) << c.what << ": text unchanged";
        EXPECT_EQ(str(key), std::u16string(c.key)) << c.what << ": key unchanged";
        EXPECT_FALSE(err.IsEmpty()) << c.what;
        if (c.err) {
            EXPECT_NE(str(err).find(c.err), std::u16string::npos) << c.what << ": " << to_utf8(str(err));
        }
        EXPECT_EQ(str(err).find(u"north gate"), std::u16string::npos) << "no plain text in the error";
        // An empty key is left out because find("") matches at position 0 of every text and the
        // expectation would fail.
        if (*c.key) {
            EXPECT_EQ(str(err).find(c.key), std::u16string::npos) << c.what << ": no key in the error";
        }
    }
    // The checksum message names both values.
    TString text(block.substr(0, block.size() - 3).c_str());
    TString key(KEY);
    TString err;
    decrypt_str(text, key, err);
    EXPECT_NE(str(err).find(u" but is: "), std::u16string::npos);
}

TEST_F(TextBlockTest, TooLongIsRefusedNotCut) {
    // Every euro sign escapes into five characters: 20,000 of them pass the cap.
    const std::u16string plain(20000, u'\u20ac');
    TString text(plain.c_str());
    TString key(KEY);
    TString err;
    EXPECT_FALSE(encrypt_str(text, key, 'S', true, false, err));
    EXPECT_NE(str(err).find(u"too long"), std::u16string::npos);
    // The text must come back whole: a shortened one would mean that part of it was lost without
    // notice.
    EXPECT_EQ(str(text), plain);
    EXPECT_EQ(str(key), std::u16string(KEY));

    // Text that fits escaped but not as a block with its header, marker and checksum.
    const std::u16string random_ish = [] {
        std::u16string s;
        // A constant seed gives the same text on every run.
        unsigned state = 7;
        // Two characters short of MAX_STRING_LEN, which is less room than the three header letters
        // need. Letters in no pattern also give the packing little to save.
        while (s.size() < static_cast<size_t>(MAX_STRING_LEN - 2)) {
            state = state * 1103515245u + 12345u;
            // The lowest bits of such a generator repeat after few steps, so the shift takes
            // higher ones; % 62 then picks from the first 62 entries of msg_charS.
            s += static_cast<char16_t>(msg_charS[(state >> 9) % 62]);
        }
        return s;
    }();
    TString big(random_ish.c_str());
    EXPECT_FALSE(encrypt_str(big, key, 'S', true, false, err));
    EXPECT_NE(str(err).find(u"too long"), std::u16string::npos);
}

TEST_F(TextBlockTest, PublicKeyBlocksNeedTheKeyWrap) {
    TString text(u"for a public key");
    TString key(u"/nowhere/public.bkey");
    TString err;
    // The key is a path here, and no such file is there to wrap the key with, so the call fails at
    // the block's first part and leaves the text alone.
    EXPECT_FALSE(encrypt_str(text, key, 'A', true, false, err));
    EXPECT_EQ(str(err), u"Cannot append the 1st part");
    EXPECT_EQ(str(text), u"for a public key");
}

TEST_F(TextBlockTest, FrozenBlock) {
    // A block written by an earlier version must still decrypt, and the same text and key
    // (checksum, no salt) must still give the same block.
    const std::string path = compress_data("textblock_prose.blk");
    const std::u16string plain = latin1_text(make_prose(1500)).Str_ptr();
    TString text(plain.c_str());
    TString key(KEY);
    TString err;
    ASSERT_TRUE(encrypt_str(text, key, 'S', true, false, err));
    // With this variable set, the run writes the block as the new reference and stops before
    // comparing. Set it only when the format is meant to change, since blocks written earlier
    // would then no longer be covered.
    if (std::getenv("ZELVANE_FREEZE_COMPRESS")) {
        std::ofstream(path, std::ios::binary) << latin1_bytes(text);
        return;
    }
    const std::string frozen = read_file_bytes(path);
    EXPECT_EQ(latin1_bytes(text), frozen);
    // Decrypts the stored bytes, not the block just made, so reading is tested against the
    // reference itself.
    TString back = latin1_text(frozen);
    TString key2(KEY);
    ASSERT_TRUE(decrypt_str(back, key2, err)) << to_utf8(str(err));
    EXPECT_EQ(str(back), plain);
}

} // namespace

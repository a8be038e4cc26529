/*
 * Checks the pair cipher, which replaces two neighbouring symbols at a time by a lookup in
 * trans_matriX. The calls go in a fixed order: setup_charset, then init_sym_encoding, which deals
 * the table from the key, then scramble in mode E or D; key_tables bundles the first two. Set,
 * table and generator bank are global, so tests key again or reset between steps. Frozen vectors
 * pin tables and outputs, while other tests compare with lookups made by hand, with runs
 * enciphered singly, or with the plain input after a round trip.
 */
#include "crypto/cipher/pair_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "crypto/bank/generator_bank.h"
#include "crypto/charset/character_sets.h"
#include "crypto/cipher/scramble.h"
#include "foundation/diag/messages.h"
#include "platform/os/worker_pool.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/crypto/vector_file.h"
#include "tests/support/text_printers.h"

namespace {

struct TSetChoice {
    const char* set;
    int size;
};

// A name not listed, such as the "byte" of the vector files, falls through to null with 256: all
// byte values and no alphabet.
TSetChoice set_named(const std::string& name) {
    if (name == "url_charS")
        return {url_charS, URL_SIZE};
    if (name == "allowed_charS")
        return {allowed_charS, ALLOWED_SIZE};
    if (name == "msg_charS")
        return {msg_charS, MSG_CHAR_SIZE};
    if (name == "all_charS")
        return {all_charS, ALL_CHAR_SIZE};
    return {nullptr, 256};
}

// The set has to come first, as init_sym_encoding refuses to work without one. False means that
// the key was not accepted, and there is then nothing to encipher with.
bool key_tables(const std::string& set, const std::string& key) {
    const TSetChoice c = set_named(set);
    setup_charset(c.set, c.size);
    TString k(utf16(key).c_str());
    return init_sym_encoding(k);
}

// Bytes run 3, 10, 17 and on. As 7 is odd, each full stretch of 256 bytes holds every value once.
std::vector<unsigned char> pattern(size_t n) {
    std::vector<unsigned char> p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>((i * 7 + 3) & 255);
    return p;
}

using CipherTest = EngineTest;

TEST_F(CipherTest, DealtTablesMatchTheFrozenVectors) {
    const auto groups = read_vectors(data_file("pair_table.vec"));
    ASSERT_GE(groups.size(), 7u);
    for (const auto& g : groups) {
        SCOPED_TRACE("group at line " + std::to_string(g.line));
        // Without the reset a group could pass or fail on tables and generators left by the one
        // before it.
        reset_engine_state();
        ASSERT_TRUE(key_tables(g.get("Set"), g.get("Key")));
        std::string cells;
        for (int j = 0; j < 16; ++j) {
            // Just enough for a blank, four hex digits and the end mark; a 16-bit cell never needs
            // more.
            char buf[6];
            std::snprintf(buf, sizeof buf, "%s%04x", j ? " " : "", trans_matriX.cell[pair_index(0, j)]);
            cells += buf;
        }
        EXPECT_EQ(cells, g.get("Cells"));
        std::vector<unsigned char> bytes;
        for (int i = 0; i < BASE_SIZE; ++i)
            for (int j = 0; j < BASE_SIZE; ++j) {
                const uint16_t v = trans_matriX.cell[pair_index(i, j)];
                // Each cell goes in high byte first by shifting, so the digest does not depend on
                // the byte order of the machine.
                bytes.push_back(static_cast<unsigned char>(v >> 8));
                bytes.push_back(static_cast<unsigned char>(v & 255));
            }
        EXPECT_EQ(fnv64(bytes.data(), bytes.size()), g.get("Digest"));
    }
    EXPECT_EQ(boxes(), 0u);
}

// The group's texts and bytes enciphered under the tables keyed now, against its frozen outputs.
void expect_frozen_outputs(const TVectorGroup& g) {
    const bool bytes = g.get("Set") == "byte";
    const bool salt = g.get("Salt") == "1";
    std::string in;
    // Rows are taken in file order, and an In stays in force until the next one. With salts the
    // order is part of the expectation, since they are drawn from the generator bank one after
    // another.
    for (const auto& [name, value] : g.rows) {
        if (name == "In") {
            in = value;
            continue;
        }
        if (name != "Out")
            continue;
        TString err;
        if (bytes) {
            auto data = in.rfind("pattern:", 0) == 0 ? pattern(std::stoul(in.substr(8))) : from_hex(in);
            const auto plain = data;
            // A failed ASSERT leaves only this helper, so the calling test goes on with its next
            // group.
            ASSERT_TRUE(scramble(data.data(), static_cast<int>(data.size()), 'E', err));
            if (value.rfind("fnv64:", 0) == 0)
                EXPECT_EQ("fnv64:" + fnv64(data.data(), data.size()), value);
            else
                EXPECT_EQ(to_hex(data.data(), data.size()), value);
            ASSERT_TRUE(scramble(data.data(), static_cast<int>(data.size()), 'D', err));
            EXPECT_TRUE(data == plain);
        } else {
            // Only the enciphered text is compared here; the way back for salted texts has a test
            // of its own.
            TString text(utf16(in).c_str());
            ASSERT_TRUE(scramble(text, 'E', salt, err)) << to_utf8(str(err));
            EXPECT_EQ(to_utf8(str(text)), value);
        }
    }
}

TEST_F(CipherTest, EncipheredDataMatchesTheFrozenVectors) {
    const auto groups = read_vectors(data_file("scramble.vec"));
    ASSERT_GE(groups.size(), 6u);
    for (const auto& g : groups) {
        SCOPED_TRACE("group at line " + std::to_string(g.line));
        reset_engine_state();
        ASSERT_TRUE(key_tables(g.get("Set"), g.get("Key")));
        expect_frozen_outputs(g);
    }
    EXPECT_EQ(boxes(), 0u);
}

// A keying restored from the memo leaves tables and generator bank as the deal did: the frozen
// outputs (salts drawn from the bank included) come out the same after another key came between.
TEST_F(CipherTest, RestoredKeyingsGiveTheFrozenOutputs) {
    // A guard object, so the memo is switched off again even when an ASSERT returns early from the
    // test.
    struct TMemo {
        TMemo() { set_keying_memo(true); }
        ~TMemo() { set_keying_memo(false); }
    } memo;
    const auto groups = read_vectors(data_file("scramble.vec"));
    for (const auto& g : groups) {
        SCOPED_TRACE("group at line " + std::to_string(g.line));
        for (int round = 0; round < 2; ++round) {
            reset_engine_state();
            ASSERT_TRUE(key_tables(g.get("Set"), g.get("Key")));
            // The key in between replaces the tables, so the third keying cannot simply find its
            // own still in place.
            ASSERT_TRUE(key_tables(g.get("Set"), "Another-Key_77"));
            ASSERT_TRUE(key_tables(g.get("Set"), g.get("Key")));
            expect_frozen_outputs(g);
        }
    }
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(CipherTest, ByteTableIsAPermutationObeyingThePlacementRule) {
    ASSERT_TRUE(key_tables("byte", "Correct-Horse_Battery~Staple!"));
    std::vector<bool> seen(MAX_CELLS, false);
    int kept = 0;
    for (int k = 0; k < MAX_CELLS; ++k) {
        ASSERT_TRUE(trans_matriX.assigned[k]);
        // No value may come twice. Two pairs sharing one cell value could not be told apart when
        // deciphering.
        ASSERT_FALSE(seen[trans_matriX.cell[k]]);
        seen[trans_matriX.cell[k]] = true;
        const int x = trans_matriX.cell[k] >> 8, y = trans_matriX.cell[k] & 255;
        // Counts cells that break the rule, where a pair keeps its first or its second byte in
        // place. At k = 0x1234 the value 0x1299 breaks it and 0x3412 fits.
        kept += x == (k >> 8) || y == (k & 255);
    }
    // Only the last few cells of the deal can miss the rule (no pair left that fits).
    EXPECT_LT(kept, 16);
    TPairTable copy{};
    // The copy is needed because the next keying writes over trans_matriX. The same key must deal
    // the same cells again, or enciphered data could not be read later.
    copy_tm(copy, trans_matriX);
    ASSERT_TRUE(key_tables("byte", "Correct-Horse_Battery~Staple!"));
    EXPECT_EQ(std::memcmp(copy.cell, trans_matriX.cell, sizeof copy.cell), 0);
}

TEST_F(CipherTest, PositionOrdersOfShortTexts) {
    ASSERT_TRUE(key_tables("all_charS", "Correct-Horse_Battery~Staple!"));
    auto symbol = [](char16_t c) { return static_cast<int>(std::strchr(all_charS, static_cast<char>(c)) - all_charS); };
    // One lookup by hand: the symbols' positions pick the cell, whose high byte is the new first
    // symbol and low byte the new second. For "ab" under all_charS the cell is that of 10 and 11.
    auto map = [&](char16_t& a, char16_t& b) {
        const uint16_t v = trans_matriX.cell[pair_index(symbol(a), symbol(b))];
        a = static_cast<char16_t>(all_charS[v >> 8]);
        b = static_cast<char16_t>(all_charS[v & 255]);
    };
    TString err;
    char16_t ab[] = u"ab";
    map(ab[0], ab[1]); // "ab": the pair at 0, once
    TString t2(u"ab");
    ASSERT_TRUE(scramble(t2, 'E', false, err));
    EXPECT_EQ(str(t2), std::u16string(ab));
    // The pairs overlap in the middle symbol. The first lookup makes c depend on b, the second
    // brings a into the middle, and the third carries it on to the end, so the last symbol depends
    // on all three.
    char16_t abc[] = u"abc";
    map(abc[1], abc[2]); // "abc": at 1 and 0, then at 1
    map(abc[0], abc[1]);
    map(abc[1], abc[2]);
    TString t3(u"abc");
    ASSERT_TRUE(scramble(t3, 'E', false, err));
    EXPECT_EQ(str(t3), std::u16string(abc));
}

TEST_F(CipherTest, ShortTextsComeBackUnchanged) {
    ASSERT_TRUE(key_tables("all_charS", "k3y-for-test"));
    TString err;
    for (const bool salt : {false, true})
        for (const char mode : {'E', 'D'}) {
            // A pair takes two symbols, so anything shorter passes through as a success, in both
            // directions. Asking for salt adds nothing to it either.
            TString one(u"x"), none;
            EXPECT_TRUE(scramble(one, mode, salt, err));
            EXPECT_EQ(str(one), u"x");
            EXPECT_TRUE(scramble(none, mode, salt, err));
            EXPECT_EQ(str(none), u"");
        }
    unsigned char b = 7;
    // Changing the set calls for a new keying, so the byte form gets its tables before its
    // one-byte check.
    setup_charset(nullptr, 256);
    TString key(u"k3y-for-test");
    ASSERT_TRUE(init_sym_encoding(key));
    EXPECT_TRUE(scramble(&b, 1, 'E', err));
    EXPECT_EQ(b, 7);
}

TEST_F(CipherTest, SaltedTextsRoundTripAndGrowByOneToFour) {
    std::set<int> growths;
    for (int round = 0; round < 40; ++round) {
        // Keys of one group, so that each round keys a generator of its own.
        const std::string key = "key" + std::to_string(round * 7919 + 13);
        ASSERT_TRUE(key_tables("url_charS", key));
        TString err, text(u"some~2fpath.txt");
        ASSERT_TRUE(scramble(text, 'E', true, err));
        // The plain text has 15 characters, so whatever goes beyond that is salt.
        const int growth = text.Length() - 15;
        EXPECT_GE(growth, 1);
        EXPECT_LE(growth, 4);
        growths.insert(growth);
        // Keying again puts the tables and the bank back to their start, so deciphering cannot
        // lean on state left by enciphering.
        ASSERT_TRUE(key_tables("url_charS", key));
        ASSERT_TRUE(scramble(text, 'D', true, err));
        EXPECT_EQ(str(text), u"some~2fpath.txt");
    }
    // The 40 keys are fixed, from key13 and key7932 on, and between them they must bring up each
    // growth from 1 to 4.
    EXPECT_EQ(growths.size(), 4u);
}

TEST_F(CipherTest, InvalidCharactersNameThePositionAndCodeOnly) {
    ASSERT_TRUE(key_tables("all_charS", "k3y-for-test"));
    struct Case {
        std::u16string text;
        char mode;
        std::u16string err;
    };
    // The position is where the refused pair begins, and the code is that of the bad character.
    // Enciphering walks from the end: the first text has blanks at 6 and 12, and 12 is met first.
    // In "abc " the blank is at 3, but its pair begins at 2. Deciphering "a b" fails at once on
    // the pair at 1, while " bc" gets past that and fails at 0.
    const Case cases[] = {
        {u"secret words here", 'E', u"Invalid chars in: text @ position=12 (=code 32 E1)"},
        {u"abc ", 'E', u"Invalid chars in: text @ position=2 (=code 32 E1)"},
        {u"a b", 'D', u"Invalid chars in: text @ position=1 (=code 32 D1)"},
        {u" bc", 'D', u"Invalid chars in: text @ position=0 (=code 32 D2)"},
        {u"a ", 'D', u"Invalid chars in: text @ position=0 (=code 32 D2)"},
    };
    for (const auto& c : cases) {
        TString text(c.text.c_str()), err;
        EXPECT_FALSE(scramble(text, c.mode, false, err));
        EXPECT_EQ(str(err), c.err);
        EXPECT_EQ(str(text), c.text); // left as it was
        EXPECT_EQ(str(err).find(u"secret"), std::u16string::npos);
    }
    // The pair ab at 1 comes before the refusal at 0, yet the text must still come back whole.
    TString wide(u"\u00e9ab"), err;
    EXPECT_FALSE(scramble(wide, 'E', false, err));
    EXPECT_EQ(str(err), u"Invalid chars in: text @ position=0 (=code 233 E1)");
    EXPECT_EQ(str(wide), u"\u00e9ab");
}

TEST_F(CipherTest, TablesMustBeSetUp) {
    TString err, text(u"abc");
    // A set alone is not enough: without a keying both forms refuse, and the report tells which
    // form was asked for.
    setup_charset(all_charS, ALL_CHAR_SIZE);
    EXPECT_FALSE(scramble(text, 'E', false, err));
    EXPECT_EQ(str(err), u"Software error");
    EXPECT_TRUE(reported(u"Symmetric encoding matrix (char) is not setup yet"));
    unsigned char data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(scramble(data, 4, 'E', err));
    EXPECT_TRUE(reported(u"Symmetric encoding matrix (byte) is not setup yet"));
    // A refused key leaves nothing to encipher with, not the tables of the key before.
    TString good(u"good-key"), too_long(std::u16string(46, u'k').c_str());
    ASSERT_TRUE(init_sym_encoding(good));
    EXPECT_FALSE(init_sym_encoding(too_long));
    EXPECT_FALSE(scramble(text, 'E', false, err));
    // The reset drops the set as well, so the next keying fails for want of setup_charset() and
    // not because of its key.
    reset_engine_state();
    TString key(u"k");
    EXPECT_FALSE(init_sym_encoding(key));
    EXPECT_TRUE(reported(u"setup_charset() was not called,\n   before init_sym_encoding()"));
}

TEST_F(CipherTest, BlocksRoundTripAndAnotherKeyGivesOtherBytes) {
    auto block = pattern(32768);
    const auto plain = block;
    ASSERT_TRUE(key_tables("byte", "first-key-123"));
    TString err;
    ASSERT_TRUE(scramble(block.data(), 32768, 'E', err));
    const auto enciphered = block;
    ASSERT_TRUE(key_tables("byte", "other-key-456"));
    // A wrong key is no error at this level: the call succeeds with an empty message and the bytes
    // are simply not the plain ones. Noticing that is left to a checksum over the content.
    ASSERT_TRUE(scramble(block.data(), 32768, 'D', err));
    EXPECT_TRUE(err.IsEmpty());
    EXPECT_FALSE(block == plain);
    // scramble works in place, so the wrong key has overwritten the block and the enciphered bytes
    // must be put back.
    block = enciphered;
    ASSERT_TRUE(key_tables("byte", "first-key-123"));
    ASSERT_TRUE(scramble(block.data(), 32768, 'D', err));
    EXPECT_TRUE(block == plain);
}

// The interleaved path must give exactly what each run gives by itself, whatever the run
// length and however many runs there are (a whole number of lanes or not, a short tail).
TEST_F(CipherTest, RunsTogetherMatchEachRunAlone) {
    struct TCase {
        const char* set;
        int run_len;
        long long total;
    };
    const TCase cases[] = {
        {"byte", 32768, 9 * 32768LL + 1234}, // the container's runs with a tail
        {"byte", 32768, 16 * 32768LL},       // whole lanes only
        {"byte", 2, 2 * 17 + 1},             // the shortest runs, a one-byte tail
        {"byte", 3, 3 * 8},
        {"byte", 1001, 1001 * 8 * 3 - 7},
        {"byte", 4096, 4096 * 5},   // fewer runs than lanes
        {"byte", 64, 64 * 100 + 5}, // many shares for the threads
        {"url_charS", 64, 64 * 12}, // an alphabet goes run by run
    };
    uint32_t seed = 0x9e3779b9u;
    for (const TCase& c : cases)
        for (const char mode : {'E', 'D'}) {
            SCOPED_TRACE(std::string(c.set) + " run " + std::to_string(c.run_len) + " total " +
                         std::to_string(c.total) + " mode " + mode);
            ASSERT_TRUE(key_tables(c.set, "lanes-key-77"));
            const TCipherWay way = mode == 'E' ? TCipherWay::Encipher : TCipherWay::Decipher;
            std::vector<unsigned char> data(static_cast<size_t>(c.total));
            for (auto& b : data) {
                // uint32_t arithmetic wraps by definition, and the fixed seed gives the same data
                // each time. The top byte is used because the low bits of such a generator repeat
                // in short cycles.
                seed = seed * 1664525u + 1013904223u;
                // Under an alphabet only members are mapped, so the bytes are drawn from the set
                // to make all of them take part.
                b = c.set == std::string("byte") ? static_cast<unsigned char>(seed >> 24)
                                                 : static_cast<unsigned char>(url_charS[(seed >> 24) % URL_SIZE]);
            }
            auto alone = data;
            TString err;
            // Each run by itself is the reference, with the last one cut to what is left. A total
            // of 35 in runs of 2 gives 17 pairs and one single byte, which comes back unchanged.
            for (long long at = 0; at < c.total; at += c.run_len)
                ASSERT_TRUE(scramble(alone.data() + at, static_cast<int>(std::min<long long>(c.run_len, c.total - at)),
                                     mode, err));
            // Shared out over threads, the runs come out the same.
            for (const unsigned threads : {1u, 3u, 8u}) {
                SCOPED_TRACE(std::to_string(threads) + " threads");
                auto shared = data;
                // The order of these declarations matters: the flight is destroyed first, then the
                // pool, and the buffer that the threads write to outlives both.
                plat::os::TWorkerPool pool(threads);
                TRunsInFlight flight(pool);
                ASSERT_TRUE(flight.Start(shared.data(), c.total, c.run_len, way, err));
                // Start hands the runs to the pool, so the buffer may be read only after Wait has
                // returned.
                flight.Wait();
                EXPECT_TRUE(shared == alone);
            }
            ASSERT_TRUE(scramble_runs(data.data(), c.total, c.run_len, way, err));
            EXPECT_TRUE(data == alone);
        }
    reset_engine_state();
    unsigned char data[64] = {};
    TString err;
    EXPECT_FALSE(scramble_runs(data, 64, 8, TCipherWay::Encipher, err)); // tables not set up
    EXPECT_FALSE(err.IsEmpty());
    std::vector<unsigned char> many(32768 * 16);
    plat::os::TWorkerPool pool(4);
    TRunsInFlight flight(pool);
    // Missing tables make Start itself return false with a message, so no Wait has to follow.
    EXPECT_FALSE(flight.Start(many.data(), static_cast<long long>(many.size()), 32768, TCipherWay::Decipher, err));
    EXPECT_FALSE(err.IsEmpty());
}

TEST_F(CipherTest, ByteFormInAlphabetModeMapsMembersOnly) {
    ASSERT_TRUE(key_tables("url_charS", "alpha-key"));
    // The text form refuses a character outside the set, but the byte form passes over it. The
    // blank keeps its place while the letters around it are enciphered, so the way back finds the
    // same members.
    unsigned char data[] = {'a', 'b', ' ', 'c', 'd', 'e'};
    TString err;
    ASSERT_TRUE(scramble(data, 6, 'E', err));
    EXPECT_EQ(data[2], ' ');
    for (const unsigned char c : data)
        EXPECT_TRUE(c == ' ' || std::strchr(url_charS, c));
    ASSERT_TRUE(scramble(data, 6, 'D', err));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 6), "ab cde");
}

TEST_F(CipherTest, PairOperations) {
    ASSERT_TRUE(key_tables("msg_charS", "pairs"));
    char16_t pair[] = u"xy";
    ASSERT_TRUE(encode_pair_ch(pair));
    // decode_pair_ch is called only after this step, whereas scramble in mode D is called
    // throughout without it.
    init_sym_decoding();
    ASSERT_TRUE(decode_pair_ch(pair));
    EXPECT_EQ(std::u16string(pair), u"xy");
    // The ~ is not in msg_charS, so the pair has no cell and the call must fail.
    char16_t outside[] = u"x~";
    EXPECT_FALSE(encode_pair_ch(outside));
    // Positions wrap round at both ends of the current set: one below 0 is the last, and one past
    // the last is 0.
    EXPECT_EQ(fix(-1), MSG_CHAR_SIZE - 1);
    EXPECT_EQ(fix(MSG_CHAR_SIZE), 0);
    EXPECT_TRUE(is_similar(trans_matriX, pair_index(0, 0), pair_index(0, 0)));
}

TEST_F(CipherTest, CompareShowsDifferencesInTestMode) {
    set_test_mode(true);
    ASSERT_TRUE(key_tables("byte", "one"));
    // Static storage keeps this large table off the stack.
    static TPairTable first;
    // The snapshot has to be taken before the second key is dealt, since that keying replaces
    // trans_matriX.
    copy_tm(first, trans_matriX);
    compare_tm(first, trans_matriX, "same");
    EXPECT_TRUE(reported(u"The matrices match"));
    ASSERT_TRUE(key_tables("byte", "two"));
    compare_tm(first, trans_matriX, "keys");
    // The third argument of compare_tm comes back in the report as a label, followed by the cells
    // that differ.
    EXPECT_TRUE(reported(u"# different: (keys)\ntm1[0][0]="));
    set_test_mode(false);
}

} // namespace

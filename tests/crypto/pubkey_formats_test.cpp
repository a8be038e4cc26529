/*
 * Checks the binary and text forms of polynomials, and the key files built from them, with frozen
 * vectors, round trips and damaged input. A polynomial goes out through AppendFile or AppendStr
 * and comes back through Read or ReadStr, whose result letter tells how the read ended. The ring
 * lives in the globals RING_ORDER and NTRU_Q, which must be right before a polynomial is built and
 * which reading a header can change. Binary forms pass through the shared memory block, so the
 * order of writes and reads matters.
 */
#include "crypto/pubkey/formats/poly_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "crypto/pubkey/formats/key_files.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"
#include "tests/crypto/pubkey_fixture.h"
#include "tests/crypto/vector_file.h"
#include "tests/support/text_printers.h"
#include "tests/support/work_folder.h"

namespace {

using FormatTest = PubkeyTest;

// A dense polynomial modulo q from a seed, the same on every run.
TPolynomial dense(int q, int seed, int zero_every) {
    TPolynomial p(-q);
    for (int i = 0; i < RING_ORDER; ++i) {
        // The product outgrows 32 bits from i = 2 on, hence long long. v lies in 0..q-1: for q =
        // 4093 and seed 1, i = 0 gives 40503 mod 4093 = 3666, and p.Mod then brings it into the
        // range of p's modulus.
        const long long v = (static_cast<long long>(i) * 2654435761LL + seed * 40503LL) % q;
        // A zero_every of 0 forces no zeros, and testing it first avoids a division by zero. With
        // 5 the indices 0, 5, 10 and so on are cleared.
        p.Set(i, zero_every && i % zero_every == 0 ? 0 : p.Mod(v));
    }
    return p;
}

// Coefficients written "index:value" separated by blanks.
TPolynomial parse_terms(int modulus, const std::string& text) {
    TPolynomial p(modulus);
    size_t at = 0;
    while (at < text.size()) {
        int i = 0;
        long long v = 0;
        int used = 0;
        // %n is not counted in the result of sscanf, so 2 means a whole pair was read. used is
        // relative to at: "0:1 5:-1" moves at to 3 and then to 8. Trailing blanks or malformed
        // text end the loop.
        if (std::sscanf(text.c_str() + at, " %d:%lld%n", &i, &v, &used) != 2)
            break;
        p.Set(i, v);
        at += static_cast<size_t>(used);
    }
    return p;
}

// Stored forms frozen as vectors: every group gives a ring, a polynomial and the bytes (or
// their length and FNV-1a hash for dense ones) that the writer must produce and the reader
// must take back.
TEST_F(FormatTest, BinaryFormsMatchTheFrozenVectors) {
    const auto groups = read_vectors(pubkey_data("poly_format.vec"));
    ASSERT_FALSE(groups.empty());
    for (const TVectorGroup& g : groups) {
        SCOPED_TRACE("vector at line " + std::to_string(g.line));
        // Both globals come before the polynomial, because dense loops up to RING_ORDER and the
        // writers take the ring from them.
        RING_ORDER = std::stoi(g.get("N"));
        NTRU_Q = std::stoi(g.get("Q"));
        const int modulus = std::stoi(g.get("Modulus"));
        TPolynomial p = g.has("Terms") ? parse_terms(modulus, g.get("Terms"))
                                       : dense(NTRU_Q, std::stoi(g.get("Seed")), std::stoi(g.get("ZeroEvery")));
        // A group with Text checks the text form alone and skips the binary part below. The reader
        // answers 'L' here because nothing follows the polynomial.
        if (g.has("Text")) {
            TString s;
            ASSERT_TRUE(p.AppendStr(s));
            const std::string text = to_utf8(str(s));
            EXPECT_EQ(text.size(), std::stoul(g.get("Length")));
            EXPECT_EQ(fnv64(reinterpret_cast<const unsigned char*>(text.data()), text.size()), g.get("Text"));
            TPolynomial back(0);
            EXPECT_EQ(back.ReadStr(s), 'L');
            EXPECT_TRUE(back.Eq(p));
            continue;
        }
        const std::vector<unsigned char> bytes = stored_bytes(p);
        ASSERT_FALSE(bytes.empty());
        // methoD is a global that tells which storage method was used, so it is compared before
        // the next write or read can change it.
        EXPECT_EQ(std::string(1, methoD), g.get("Method"));
        if (g.has("Out"))
            EXPECT_EQ(to_hex(bytes.data(), bytes.size()), g.get("Out"));
        else {
            EXPECT_EQ(bytes.size(), std::stoul(g.get("Length")));
            EXPECT_EQ(fnv64(bytes.data(), bytes.size()), g.get("Hash"));
        }
        TPolynomial back(0);
        EXPECT_EQ(read_bytes(back, bytes), 'L');
        // The reader hands back a negative modulus whatever the sign in the group: 3 and -3 both
        // return as -3, the others as -NTRU_Q.
        EXPECT_EQ(back.Modulus(), std::abs(modulus) == 3 ? -3 : -NTRU_Q);
        EXPECT_EQ(poly_terms(back), poly_terms(p));
    }
}

TEST_F(FormatTest, EveryMethodRoundTripsAtTheRingCorners) {
    std::mt19937 gen(7);
    for (const int n : {821, 857, 838}) {
        for (const int q : {4093, 4283, 4177}) {
            RING_ORDER = n;
            NTRU_Q = q;
            for (const int weight : {1, 3, 60, 300, 409, 410, 700, n}) {
                for (const int m : {-3, -q}) {
                    // Set again on each pass, since the body below zeroes both globals and a
                    // modulo 3 read does not bring q back.
                    RING_ORDER = n;
                    NTRU_Q = q;
                    TPolynomial p(m);
                    std::uniform_int_distribution<int> index(0, n - 1), value(-(std::abs(m) / 2), std::abs(m) / 2);
                    // weight is an upper limit: an index can be drawn twice and a value can be 0.
                    // With weight 1 modulo 3 the polynomial may therefore stay zero, which has no
                    // stored form and is skipped.
                    for (int k = 0; k < weight; ++k)
                        p.Set(index(gen), value(gen));
                    if (p.Order() < 0)
                        continue;
                    const auto bytes = stored_bytes(p);
                    ASSERT_FALSE(bytes.empty()) << n << " " << q << " " << weight;
                    TPolynomial back(0);
                    RING_ORDER = 0; // the header must bring N and q back
                    NTRU_Q = 0;
                    ASSERT_EQ(read_bytes(back, bytes), 'L') << methoD;
                    EXPECT_EQ(RING_ORDER, n);
                    // A modulo 3 header carries no q, so NTRU_Q keeps the 0 set above.
                    EXPECT_EQ(NTRU_Q, m == -3 ? 0 : q);
                    EXPECT_EQ(poly_terms(back), poly_terms(p)) << methoD << " " << weight;
                }
            }
        }
    }
}

TEST_F(FormatTest, ZeroPolynomialIsNeverWritten) {
    TPolynomial zero(-4093);
    zero.Stretch(10);
    // A refused write must leave its target as it was: the block stays empty and the text keeps
    // "keep".
    block_leN = 0;
    EXPECT_FALSE(zero.AppendFile(nullptr));
    EXPECT_EQ(block_leN, 0);
    TString s(u"keep");
    EXPECT_FALSE(zero.AppendStr(s));
    EXPECT_EQ(str(s), u"keep");
}

TEST_F(FormatTest, HeadersSetTheRing) {
    char method = 0;
    int m = 0;
    // Three characters make a header: method, N and modulus. Here '0' stands for N = 821 and 'a'
    // for q = 4177.
    const unsigned char d0a[] = {'D', '0', 'a'};
    ASSERT_TRUE(get_header(method, m, d0a));
    EXPECT_EQ(RING_ORDER, 821);
    EXPECT_EQ(NTRU_Q, 4177);
    EXPECT_EQ(m, -4177);
    // '^' in the third place means modulo 3; N changes to 857 while NTRU_Q keeps the 4177 of the
    // header before.
    const unsigned char mod3[] = {'F', 'o', '^'};
    ASSERT_TRUE(get_header(method, m, mod3));
    EXPECT_EQ(RING_ORDER, 857);
    EXPECT_EQ(NTRU_Q, 4177);
    EXPECT_EQ(m, -3);
    const unsigned char bad_q[] = {'E', '1', 'p'};
    EXPECT_FALSE(get_header(method, m, bad_q));
    EXPECT_EQ(RING_ORDER, 857); // a damaged header leaves the ring alone
    EXPECT_EQ(NTRU_Q, 4177);
    const unsigned char bad_n[] = {'E', 'p', '0'};
    EXPECT_FALSE(get_header(method, m, bad_n));
    EXPECT_EQ(RING_ORDER, 857);

    unsigned char buf[3];
    // N and q are refused one at a time: 822 fails with a valid q, then -4094 fails with a valid
    // N. The last call shows that a positive modulus is accepted too, with 'o' (6f) for both 857
    // and 4283.
    RING_ORDER = 822;
    EXPECT_FALSE(save_header(buf, 'E', -4093));
    RING_ORDER = 857;
    EXPECT_FALSE(save_header(buf, 'E', -4094));
    ASSERT_TRUE(save_header(buf, 'E', 4283));
    EXPECT_EQ(to_hex(buf, 3), "456f6f");
}

TEST_F(FormatTest, ReadersRefuseWhatTheyCannotRead) {
    struct Case {
        const char* hex;
        char result;
    };
    // The hex starts with the method character: 4a and 5a are 'J' and 'Z', unknown methods, and 53
    // is 'S'. The 'E' cases have a known method but a short header, a bad N or damaged data.
    for (const Case& c :
         {Case{"4a3030", 'U'}, Case{"5a3030", 'U'}, Case{"533030", 'S'}, Case{"4530", 'E'}, Case{"457030", 'E'},
          Case{"4530300102", 'E'}, Case{"44303001", 'E'}, Case{"44303001ff", 'E'}, Case{"46305e01ff02", 'E'},
          Case{"47305e00ff03", 'E'}, Case{"4830300001ff01", 'E'}, Case{"4930300001ff01ff", 'E'}}) {
        TPolynomial p(-3);
        // A coefficient set beforehand shows that the results 'S' and 'U' also clear the old
        // content.
        p.Set(3, 1);
        EXPECT_EQ(read_bytes(p, from_hex(c.hex)), c.result) << c.hex;
        if (c.result == 'S' || c.result == 'U') {
            EXPECT_EQ(p.Order(), -1) << c.hex;
        }
    }
    // N + 1 values of 'E'.
    std::vector<unsigned char> bytes(3 + 822 + 1, 1);
    bytes[0] = 'E';
    bytes[1] = bytes[2] = '0';
    bytes.back() = 0xFF;
    TPolynomial p(0);
    EXPECT_EQ(read_bytes(p, bytes), 'E');
    bytes.erase(bytes.begin() + 3);
    EXPECT_EQ(read_bytes(p, bytes), 'L');
    EXPECT_EQ(p.NonZero(), 821);
}

TEST_F(FormatTest, TextFormLeavesTheFollowingText) {
    TPolynomial p = dense(4093, 3, 0);
    TString s;
    ASSERT_TRUE(p.AppendStr(s));
    EXPECT_EQ(s.Str_ptr()[0], u'e');
    s << u"rest of the block";
    TPolynomial back(0);
    // 'Y' instead of 'L' tells that text follows; ReadStr has cut off what it consumed, so s
    // starts at the caller's own text.
    EXPECT_EQ(back.ReadStr(s), 'Y');
    EXPECT_EQ(str(s), u"rest of the block");
    EXPECT_TRUE(back.Eq(p));
    EXPECT_EQ(back.Modulus(), -4093);

    // In turn: no closing '~', a character outside the form, the marker 'S', an unknown method,
    // and a header cut after two characters.
    TString cut(u"e00123");
    EXPECT_EQ(back.ReadStr(cut), 'E');
    TString foreign(u"e001=3~");
    EXPECT_EQ(back.ReadStr(foreign), 'E');
    TString marker(u"S00");
    EXPECT_EQ(back.ReadStr(marker), 'S');
    TString unknown(u"i00~");
    EXPECT_EQ(back.ReadStr(unknown), 'U');
    TString shorter(u"e0");
    EXPECT_EQ(back.ReadStr(shorter), 'E');

    // The text form exists for dense polynomials modulo q. A sparse one or one modulo 3 is
    // reported and adds nothing to t.
    TPolynomial sparse = make_poly(-4093, {5, -1});
    TString t;
    EXPECT_FALSE(sparse.AppendStr(t));
    EXPECT_TRUE(reported(u"Converting poly mod q with few NZ to string is not setup"));
    TPolynomial trits = make_poly(-3, {1, -1});
    EXPECT_FALSE(trits.AppendStr(t));
    EXPECT_TRUE(reported(u"Converting poly mod 3 to string is not setup"));
    EXPECT_EQ(t.Length(), 0);
}

class KeyFileTest : public FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        dir_ = make_work_folder("pubkey-keyfile");
    }
    void TearDown() override {
        // The folder goes first and the engine last, the reverse of SetUp.
        std::filesystem::remove_all(dir_);
        FormatTest::TearDown();
    }
    std::u16string path(const char* name) {
        const std::string p = (dir_ / name).string();
        return utf16_of(p);
    }
    std::filesystem::path dir_;
};

TEST_F(KeyFileTest, TwoPolynomialsAndNothingElse) {
    TPolynomial a = dense(4093, 1, 0), b = dense(4093, 2, 5);
    const auto file = path("pair.bkey");
    // save_poly returns the number of bytes written, or 0 on failure.
    const int size = save_poly(a, b, 0, 0, file.c_str());
    ASSERT_GT(size, 0);
    EXPECT_EQ(static_cast<int>(std::filesystem::file_size(dir_ / "pair.bkey")), size);
    // A key file must be readable and writable by its owner alone; the mask drops bits such as
    // setuid before comparing.
    EXPECT_EQ(std::filesystem::status(dir_ / "pair.bkey").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    TPolynomial x(0), y(0);
    EXPECT_EQ(read_poly(x, y, 0, 0, file.c_str()), 'Y');
    EXPECT_TRUE(x.Eq(a));
    EXPECT_TRUE(y.Eq(b));

    // The memory block holds the same bytes.
    EXPECT_EQ(save_poly(a, b, 0, 0, nullptr), size);
    TPolynomial u(0), v(0);
    // An empty path selects the memory block just as nullptr does.
    EXPECT_EQ(read_poly(u, v, 0, 0, u""), 'Y');
    EXPECT_TRUE(v.Eq(b));

    // One polynomial: p2 stays as it was.
    block_leN = 0;
    ASSERT_TRUE(a.AppendFile(nullptr));
    TPolynomial w(0), keep = make_poly(-3, {1, 1});
    EXPECT_EQ(read_poly(w, keep, 0, 0, nullptr), 'Y');
    EXPECT_EQ(poly_terms(keep), (std::vector<long long>{1, 1}));

    // Three polynomials, a damaged second one, a damaged first one, no file.
    ASSERT_TRUE(b.AppendFile(nullptr) && a.AppendFile(nullptr));
    // The block still held a from the check above, so b and a appended behind it make three.
    EXPECT_EQ(read_poly(w, keep, 0, 0, nullptr), '3');
    save_poly(a, b, 0, 0, nullptr);
    // Cutting four bytes off the end damages the second polynomial and gives 'E'. Five bytes in
    // total leave a header and two bytes of the first one, which gives '1', the same letter as for
    // a missing file.
    block_leN -= 4;
    EXPECT_EQ(read_poly(w, keep, 0, 0, nullptr), 'E');
    block_leN = 5;
    EXPECT_EQ(read_poly(w, keep, 0, 0, nullptr), '1');
    EXPECT_EQ(read_poly(w, keep, 0, 0, path("missing.bkey").c_str()), '1');

    TPolynomial zero(-4093);
    // The first polynomial could be stored but the zero one cannot, so the save as a whole fails
    // and must leave no file behind.
    EXPECT_EQ(save_poly(a, zero, 0, 0, path("half.bkey").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "half.bkey"));

    // A failed save over an existing key file leaves it whole and nothing beside it.
    ASSERT_GT(save_poly(a, b, 0, 0, path("kept.bkey").c_str()), 0);
    EXPECT_EQ(save_poly(a, zero, 0, 0, path("kept.bkey").c_str()), 0);
    TPolynomial k1(0), k2(0);
    EXPECT_EQ(read_poly(k1, k2, 0, 0, path("kept.bkey").c_str()), 'Y');
    EXPECT_TRUE(k2.Eq(b));
    // Counting the files would also reveal a temporary one left over from the failed saves.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2); // pair.bkey and kept.bkey
}

} // namespace

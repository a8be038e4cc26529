// Damaged public key files: each is refused before anything is asked, renamed or written,
// or, when the damage left the key as it was, the container it makes opens with the
// matching private key byte for byte. None may make a container that nobody can open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/pubkey/formats/public_key_check.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/ui/program_globals.h"
#include "tests/crypto/pubkey_fixture.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The checked-in pair of Mary: 821 / 4093, both halves in method 'E'.
class PublicKeyDamageTest : public ZveTest {
protected:
    void SetUp() override {
        ZveTest::SetUp();
        prepare_sort(37500);
        master_pW = u"Test-Master-1!";
        key_ = read_bytes(pubkey_data("mary.bkey"));
        ASSERT_EQ(key_.size(), 3186u);
        second_ = second_start(key_);
        ASSERT_GT(second_, 3u);
        letter_ = dir_ / "letter.txt";
        write_bytes(letter_, content_);
    }
    void TearDown() override {
        master_pW = u"";
        delete_sort();
        ZveTest::TearDown();
    }

    // Where h2's header starts: behind h1's end byte, h1 being 'E' values in the byte code.
    static size_t second_start(const Bytes& k) {
        size_t at = 3;
        while (at < k.size() && k[at] != 0xFF)
            at += k[at] >= 239 ? 2 : 1;
        return at + 1;
    }
    // Offset of the first two-byte value of h2's body.
    size_t two_byte_value() const {
        size_t at = second_ + 3;
        while (key_[at] < 239)
            ++at;
        return at;
    }

    // The check alone, from the memory block as a key wrap in memory reads it.
    static TKeyFault check(const Bytes& damaged) {
        std::copy(damaged.begin(), damaged.end(), file_blocK);
        block_leN = static_cast<int>(damaged.size());
        block_poS = 0;
        TPolynomial h1(-4093), h2(-4093);
        TDiskFile closed;
        return check_public_source(h1, h2, closed);
    }

    // Encrypts the letter to the damaged key, the original to be erased. Returns 'R' refused
    // with nothing written and the letter kept, 'V' a container that Mary's private key
    // opens to the letter, 'B' anything else.
    char encrypt_with(const Bytes& damaged, std::string* refusal = nullptr) {
        const std::string pub = dir_ / "damaged.bkey";
        write_bytes(pub, damaged);
        write_bytes(letter_, content_);
        const auto before = names_in(dir_.path());
        TString path = wide(letter_), key = wide(pub), err, none;
        if (!encrypt_file(none, path, key, 'A', false, err, false, nullptr)) {
            if (refusal)
                *refusal = narrow(err);
            const bool clean = names_in(dir_.path()) == before && read_bytes(letter_) == content_;
            return clean && err.Length() > 0 ? 'R' : 'B';
        }
        TTempDir out;
        TString target = wide(out.path()), vkey = wide(pubkey_data("mary_vkey.zve"));
        const std::string container = narrow(path);
        const bool opened = decrypt_file(target, path, vkey, true, err, nullptr);
        const bool same = opened && read_bytes(narrow(path)) == content_;
        fs::remove(container);
        return same ? 'V' : 'B';
    }

    Bytes key_;
    size_t second_ = 0;
    std::string letter_;
    const Bytes content_ = noise(700, 5);
};

TEST_F(PublicKeyDamageTest, IntactKeysAreUsed) {
    EXPECT_EQ(encrypt_with(key_), 'V');
    for (const char* name : {"mary.bkey", "pair_821_4093.bkey", "pair_857_4283.bkey"}) {
        TPolynomial h1(-4093), h2(-4093);
        EXPECT_EQ(read_checked_public(h1, h2, wide(pubkey_data(name)).Str_ptr()), TKeyFault::none) << name;
    }
}

TEST_F(PublicKeyDamageTest, DamagesAtThePlacesThatMatterAreRefusedInPlainWords) {
    const Bytes other = read_bytes(pubkey_data("pair_857_4283.bkey"));
    const size_t other_second = second_start(other);
    auto with = [&](size_t at, unsigned char value) {
        Bytes k(key_);
        k[at] = value;
        return k;
    };
    auto cut = [&](size_t size) { return Bytes(key_.begin(), key_.begin() + static_cast<long>(size)); };
    const size_t wide_value = two_byte_value();
    struct Case {
        const char* name;
        Bytes bytes;
        TKeyFault fault;
    };
    const std::vector<Case> cases = {
        {"empty", {}, TKeyFault::layout},
        {"cut in the first header", cut(2), TKeyFault::layout},
        {"cut in the first half", cut(100), TKeyFault::layout},
        {"only the first half", cut(second_), TKeyFault::layout},
        {"cut in the second header", cut(second_ + 2), TKeyFault::layout},
        {"last byte missing", cut(key_.size() - 1), TKeyFault::layout},
        {"a byte added",
         [&] {
             Bytes k(key_);
             k.push_back(0);
             return k;
         }(),
         TKeyFault::layout},
        {"first half a marker", with(0, 'S'), TKeyFault::layout},
        {"first half modulo 3", with(0, 'F'), TKeyFault::layout},
        {"second half modulo 3", with(second_ + 2, '^'), TKeyFault::layout},
        {"first half of another ring order", with(1, '1'), TKeyFault::ring},
        {"first half of another modulus", with(2, '3'), TKeyFault::ring},
        {"halves of two pairs",
         [&] {
             Bytes k(key_.begin(), key_.begin() + static_cast<long>(second_));
             k.insert(k.end(), other.begin() + static_cast<long>(other_second), other.end());
             return k;
         }(),
         TKeyFault::ring},
        {"first half in 'D' with an index past the ring",
         [&] {
             Bytes k = {'D', key_[1], key_[2], 0xFE, 0x00, 0x05, 0xFF};
             k.insert(k.end(), key_.begin() + static_cast<long>(second_), key_.end());
             return k;
         }(),
         TKeyFault::ring},
        {"a zero first half",
         [&] {
             Bytes k = {'E', key_[1], key_[2], 0xFF};
             k.insert(k.end(), key_.begin() + static_cast<long>(second_), key_.end());
             return k;
         }(),
         TKeyFault::coefficient},
        {"a value past the modulus", with(wide_value, 0xFE), TKeyFault::sum},
        {"one coefficient changed", with(10, static_cast<unsigned char>(key_[10] ^ 0x01)), TKeyFault::sum},
        {"one coefficient of the second half changed",
         with(second_ + 40, static_cast<unsigned char>(key_[second_ + 40] == 7 ? 8 : 7)), TKeyFault::sum},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.bytes), c.fault) << c.name;
        std::string refusal;
        EXPECT_EQ(encrypt_with(c.bytes, &refusal), 'R') << c.name;
        EXPECT_EQ(refusal.rfind("The public key file:\n   " + (dir_ / "damaged.bkey") + "\nis damaged (", 0), 0u)
            << c.name << ": " << refusal;
        EXPECT_NE(refusal.find("nothing has been encrypted"), std::string::npos) << c.name;
    }
    std::string refusal;
    fs::remove(dir_ / "damaged.bkey");
    TString path = wide(letter_), key = wide(dir_ / "damaged.bkey"), err, none;
    EXPECT_FALSE(encrypt_file(none, path, key, 'A', false, err, false, nullptr));
    EXPECT_EQ(narrow(err), "The public key file:\n   " + (dir_ / "damaged.bkey") +
                               "\ncannot be opened, so nothing has been encrypted.\nChoose another public key, or "
                               "copy this one again from a backup.");
    EXPECT_EQ(read_bytes(letter_), content_);
}

// Every byte of the key with each of its bits flipped, and set to 0x00 and to 0xFF: the
// check takes the key or refuses it; every key it takes must still make containers that
// Mary's private key opens. (All 255 other values of every byte were swept once as well:
// each of the 812,430 keys is refused.) Then the whole encryption, with one change per byte
// (its low bit), shows the refusals come before anything is written.
TEST_F(PublicKeyDamageTest, EveryOneByteDamageIsRefusedOrHarmless) {
    int refused = 0, taken = 0, bad = 0;
    for (size_t at = 0; at < key_.size(); ++at) {
        std::vector<int> values = {0x00, 0xFF};
        for (int bit = 0; bit < 8; ++bit)
            values.push_back(key_[at] ^ (1 << bit));
        for (const int value : values) {
            if (value == key_[at])
                continue;
            Bytes k(key_);
            k[at] = static_cast<unsigned char>(value);
            if (check(k) != TKeyFault::none) {
                ++refused;
                continue;
            }
            ++taken;
            if (encrypt_with(k) != 'V') {
                ++bad;
                ADD_FAILURE() << "byte " << at << " set to " << value << " makes a container nobody opens";
            }
        }
    }
    std::printf("damages of mary.bkey: %d refused, %d still valid, %d silently bad\n", refused, taken, bad);
    EXPECT_EQ(bad, 0);

    int refused_whole = 0;
    for (size_t at = 0; at < key_.size(); ++at) {
        Bytes k(key_);
        k[at] ^= 0x01;
        const char r = encrypt_with(k);
        EXPECT_NE(r, 'B') << "byte " << at;
        refused_whole += r == 'R';
    }
    std::printf("through the encryption: %d of %zu refused before anything was written\n", refused_whole, key_.size());
}

} // namespace

// The program's check function: each typed text judged with one letter, before and after a
// master password exists.

#include <gtest/gtest.h>

#include "app/login/login.h"
#include "crypto/keys/stored_keys.h"
#include "crypto/state/engine_state.h"
#include "foundation/ui/program_globals.h"
#include "tests/support/text_printers.h"

namespace {

struct TCheckCase {
    const char16_t* master; // empty: none chosen yet
    const char16_t* typed;
    char letter;
};

void PrintTo(const TCheckCase& c, std::ostream* os) {
    *os << (c.master[0] ? "master " : "none ") << '"' << to_utf8(c.typed) << "\" " << c.letter;
}

class TLoginCheckTest : public ::testing::TestWithParam<TCheckCase> {
protected:
    // The engine state is shared by the whole process, so it is reset before as well as after each
    // case.
    void SetUp() override { reset_engine_state(); }
    void TearDown() override {
        // The check leaves the typed text in master_pW and 20 in PASSWORD_LEN, so these globals
        // are set back for the tests that follow.
        EN_master_pw = u"";
        master_pW = u"";
        PASSWORD_LEN = 10;
        reset_engine_state();
    }
};

TEST_P(TLoginCheckTest, JudgesTheTypedText) {
    const TCheckCase c = GetParam();
    EN_master_pw = c.master;
    // An empty master leaves the program as it is before a password is chosen. Otherwise
    // encrypt_pw must succeed first, and it gets its own copy of the text.
    if (!EN_master_pw.IsEmpty()) {
        TString pw(c.master);
        ASSERT_TRUE(encrypt_pw(pw));
    }
    TString typed(c.typed);
    EXPECT_EQ(login_ok(typed), c.letter);
    // The typed text is in master_pW after the check whatever the letter, so a refused text is
    // found there too.
    EXPECT_EQ(str(master_pW), std::u16string(c.typed));
    EXPECT_EQ(PASSWORD_LEN, 20);
}

// M20 has 20 characters and M21 is the same with one more, which puts them on both sides of the
// longest text that can be confirmed.
constexpr char16_t M20[] = u"Kx8$vQ2#nLp4Rt7&wZ3!";
constexpr char16_t M21[] = u"Kx8$vQ2#nLp4Rt7&wZ3!a";

// A digit is the strength in tenths, with '0' for ten. The order of the rules shows in the pairs:
// "Zq7(" is short but gets 'I' for its last character, 8 characters get 'S' and 9 get a digit, and
// nineteen times 'a' is 'E' while twenty is 'M', so from 20 on the strength no longer counts.
INSTANTIATE_TEST_SUITE_P(Pick, TLoginCheckTest,
                         ::testing::Values(TCheckCase{u"", u"", 'S'}, TCheckCase{u"", u"a b", 'B'},
                                           TCheckCase{u"", u"Zq7#mK2p! x", 'B'}, TCheckCase{u"", u"Zq7#mK2p!{", 'I'},
                                           TCheckCase{u"", u"Zq7(", 'I'}, TCheckCase{u"", u"Zq7#mK2p", 'S'},
                                           TCheckCase{u"", u"Zq7#mK2p!", '8'}, TCheckCase{u"", u"summer2020", '6'},
                                           TCheckCase{u"", u"Kx8$vQ2#nLp4Rt7&wZ3", '0'},
                                           TCheckCase{u"", u"abcdefghij", 'E'},
                                           TCheckCase{u"", u"aaaaaaaaaaaaaaaaaaa", 'E'},
                                           TCheckCase{u"", u"aaaaaaaaaaaaaaaaaaaa", 'M'}, TCheckCase{u"", M21, 'M'}));

// With a master password the answer is just 'Y' or 'F'. Equal texts are not enough: the four
// characters "Kx8$" are confirmed, but the three of "Kx8" are not. Case counts as well, as the
// small 'l' in the second entry shows.
INSTANTIATE_TEST_SUITE_P(Get, TLoginCheckTest,
                         ::testing::Values(TCheckCase{u"Kx8$vQ2#nL", u"Kx8$vQ2#nL", 'Y'},
                                           TCheckCase{u"Kx8$vQ2#nL", u"Kx8$vQ2#nl", 'F'},
                                           TCheckCase{u"Kx8$vQ2#nL", u"Kx8$vQ2#n", 'F'},
                                           TCheckCase{u"Kx8$vQ2#nL", u"", 'F'}, TCheckCase{u"Kx8$", u"Kx8$", 'Y'},
                                           TCheckCase{u"Kx8", u"Kx8", 'F'}, TCheckCase{M20, M20, 'Y'},
                                           // longer than the check goes: such a password can be picked, never confirmed
                                           TCheckCase{M21, M21, 'F'}));

} // namespace

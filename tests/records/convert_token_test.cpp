// Tokens of a conversion text.

#include <gtest/gtest.h>

#include "foundation/text/tstring.h"
#include "records/convert/next_token.h"
#include "tests/support/text_printers.h"

// Drives next_token over a conversion text with the output token, the text and a position that
// carries state between calls. It starts at -1, before the first character, and after a call rests
// on the delimiter that ended the token, so the next call reads on behind it.
TEST(ConvertToken, WalksTheItemsOfAConversionText) {
    const char* text = "FULL=FIRST+' '+LAST;VERSION_NUM=!";
    int position = -1;
    TString token;
    ASSERT_TRUE(next_token(token, text, position, "="));
    EXPECT_EQ(str(token), u"FULL");
    EXPECT_EQ(text[position], '=');
    const std::u16string parts[] = {u"FIRST", u"' '", u"LAST"};
    for (const auto& part : parts) {
        ASSERT_TRUE(next_token(token, text, position, "+;"));
        EXPECT_EQ(str(token), part);
    }
    EXPECT_EQ(text[position], ';');
    ASSERT_TRUE(next_token(token, text, position, "="));
    EXPECT_EQ(str(token), u"VERSION_NUM");
    ASSERT_TRUE(next_token(token, text, position, "+;"));
    EXPECT_EQ(str(token), u"!");
    EXPECT_EQ(position, 33); // on the end: the last item has no ";"
    EXPECT_FALSE(next_token(token, text, position, "+;"));
    EXPECT_TRUE(token.IsEmpty());
}

TEST(ConvertToken, AnEmptyTokenOrAnEmptyTextGivesFalse) {
    int position = -1;
    TString token(u"old");
    EXPECT_FALSE(next_token(token, "", position, ";"));
    EXPECT_TRUE(token.IsEmpty());
    position = -1;
    // The delimiter at index 0 closes an empty token: the answer is false, yet position moves to
    // 0, so the repeated call can reach A.
    EXPECT_FALSE(next_token(token, ";A", position, ";"));
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(next_token(token, ";A", position, ";"));
    EXPECT_EQ(str(token), u"A");
}

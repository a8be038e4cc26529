/*
 * Checks how set_reseller and replace_reseller fill the placeholders *PROD, *SELLER, *TEL, *EMAIL
 * and *WWW from global reseller values. Square brackets mark a phrase that disappears together
 * with its value when that value is empty. The fixture sets the globals for each test and puts the
 * maker's values back afterwards, because they outlive the test.
 */
#include "foundation/diag/reseller.h"

#include <gtest/gtest.h>

#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"

namespace {

class Reseller : public ::testing::Test {
protected:
    void SetUp() override {
        product_NAME = u"Zelvane";
        reseller_NAME = u"Acme";
        reseller_TEL = u"555-0100";
        reseller_EMAIL = u"help@acme.example";
        reseller_WWW = u"www.acme.example";
    }
    void TearDown() override {
        product_NAME = u"";
        reseller_NAME = MAKER_NAME;
        reseller_TEL = MAKER_TEL;
        reseller_EMAIL = MAKER_EMAIL;
        reseller_WWW = MAKER_WWW;
    }
    TScopedUiDouble ui_;
};

TEST_F(Reseller, PlaceholdersAreFilled) {
    struct Case {
        const char16_t* source;
        std::u16string want;
    };
    // If the value is present, the brackets vanish and the phrase inside stays, with its leading
    // blank. Only *PROD is replaced throughout, the others once per text.
    const Case cases[] = {
        {u"*PROD and *PROD", u"Zelvane and Zelvane"},     // every *PROD
        {u"Call *TEL or *TEL", u"Call 555-0100 or *TEL"}, // only the first *TEL
        {u"By *SELLER, *SELLER", u"By Acme, *SELLER"},
        {u"See[ our site *WWW]. Done", u"See our site www.acme.example. Done"},
        {u"Mail[ *EMAIL] now", u"Mail help@acme.example now"},
        {u"an *organization", u"an organization"}, // no article is changed
        {u"a *PROD", u"a Zelvane"},
        {u"*tel stays", u"*tel stays"}, // letter case counts
    };
    for (const Case& c : cases) {
        TString text;
        set_reseller(text, c.source);
        EXPECT_EQ(str(text), c.want) << to_utf8(c.source);
    }
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(Reseller, EmptyValuesDropTheirPhrase) {
    reseller_WWW = u"";
    TString text;
    // The blank stands inside the bracket, so it goes with the phrase and no double blank is left
    // before Bye.
    set_reseller(text, u"Thanks.[ Visit *WWW for news.] Bye");
    EXPECT_EQ(str(text), u"Thanks. Bye");
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(Reseller, EmptyValueOutsideBracketsIsReported) {
    reseller_EMAIL = u"";
    // A null source means that the text already in the string is worked on in place. Without
    // brackets it stays as it was and the report names the position -1 for both.
    TString text(u"Write to *EMAIL today");
    set_reseller(text, nullptr);
    EXPECT_EQ(str(text), u"Write to *EMAIL today");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text,
              u"Missing phrase delimiters [ ] in:\n   Write to *EMAIL today\n   first=-1 last=-1 (item is empty)");
    ui_->boxes.clear();
    TString half(u"[Write to *EMAIL today");
    // Positions count from 0, so the bracket at the very start is reported as first=0, and the
    // missing closing one as -1.
    replace_reseller(half, u"*EMAIL", reseller_EMAIL);
    EXPECT_EQ(ui_->boxes.at(0).text,
              u"Missing phrase delimiters [ ] in:\n   [Write to *EMAIL today\n   first=0 last=-1 (item is empty)");
}

TEST_F(Reseller, SourceAndStarRules) {
    TString text(u"no placeholders here");
    set_reseller(text, nullptr);
    EXPECT_EQ(str(text), u"no placeholders here");
    set_reseller(text, u"");
    EXPECT_EQ(str(text), u"no placeholders here"); // an empty source keeps the text
    set_reseller(text, u"Product: *PROD");
    EXPECT_EQ(str(text), u"Product: Zelvane");
    // An empty product name is simply replaced by nothing. Unlike an empty address, it needs no
    // brackets around it.
    product_NAME = u""; // as in the installer
    set_reseller(text, u"Product: *PROD.");
    EXPECT_EQ(str(text), u"Product: .");
}

TEST_F(Reseller, MakerValuesAreTheStartingValues) {
    // Called early to put the maker's values in place for the checks. SetUp then restores the test
    // values, so the regular TearDown finds its usual state.
    TearDown();
    EXPECT_EQ(str(reseller_TEL), std::u16string(MAKER_TEL));
    EXPECT_FALSE(reseller_EMAIL.IsEmpty());
    EXPECT_FALSE(reseller_WWW.IsEmpty());
    SetUp();
}

} // namespace

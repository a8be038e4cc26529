// The developer checks of the main module: the compression round trip through its files
// and a typed polynomial.

#include "tests/app/main_fixture.h"

#include <fstream>

#include "app/main/developer_tests.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tedit.h"

namespace {

using TDeveloperTest = TAppTest;

TEST_F(TDeveloperTest, CompressionRoundTripThroughItsFiles) {
    std::ofstream(folder / "sample.txt", std::ios::binary)
        << "The quick brown fox jumps over the lazy dog. The quick brown fox jumps over the lazy dog.\r\n"
           "The quick brown fox jumps over the lazy dog again and again and again.";
    TString path((folder / "sample.txt").u16string().c_str());
    TString report;
    ASSERT_TRUE(test_compression(path, &report));
    EXPECT_EQ(str(report).rfind(u"Compression result=", 0), 0u) << to_utf8(str(report));
    EXPECT_TRUE(std::filesystem::exists(folder / "sample-scrub.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "sample-comp.txt"));
    ASSERT_TRUE(test_decompress(path, &report));
    EXPECT_NE(str(report).find(u" Same "), std::u16string::npos) << to_utf8(str(report));
    EXPECT_TRUE(std::filesystem::exists(folder / "sample-scrub1.txt"));
    TString other(u"notes.md");
    EXPECT_FALSE(test_compression(other, nullptr));
}

TEST_F(TDeveloperTest, APolynomialTypedWithBlanksAndSmallLetters) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto* box = new TEdit(form);
    box->SetParent(form);
    box->SetText(u"3x^2 - x + 5 + 2X^2");
    TPolynomial p(NTRU_Q);
    ASSERT_TRUE(get_poly(p, box));
    EXPECT_EQ(p.Coeff(0), 5);
    EXPECT_EQ(p.Coeff(1), -1);
    EXPECT_EQ(p.Coeff(2), 5);
    for (const char16_t* bad : {u"", u"x^", u"3y", u"no polynomial"}) {
        box->SetText(bad);
        TPolynomial q(NTRU_Q);
        EXPECT_FALSE(get_poly(q, box)) << to_utf8(std::u16string(bad));
    }
}

TEST_F(TDeveloperTest, TheGeneratorListShowsOnlyInTestMode) {
    test_code();
    EXPECT_TRUE(ui_->boxes.empty());
    set_test_mode(true);
    test_code();
    set_test_mode(false);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].title, u"Testing:");
    const std::u16string& text = ui_->boxes[0].text;
    EXPECT_NE(text.find(u"Generators from a hex text:\n  #1 offset="), std::u16string::npos) << to_utf8(text);
    EXPECT_NE(text.find(u"Generators from a password:\n  #1 offset="), std::u16string::npos) << to_utf8(text);
}

} // namespace

// The developer checks of the main module: the compression round trip through its files
// and a typed polynomial.

#include "tests/app/main_fixture.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "app/developer_checks/developer_tests.h"
#include "crypto/random/random_source.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/support/form_control.h"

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

// Each cell of the graph is as blue as its value is frequent: the most frequent one full blue,
// one that never came white. Cells run row by row, 10 to a row (4 for the timer digits),
// 12 pixels square from (10, 10).
TEST_F(TDeveloperTest, TheGraphShadesEachCellByHowOftenItsValueCame) {
    struct TCase {
        int mode;
        const char* what;
        int columns;
        std::vector<int> white, blue; // cells
    };
    const TCase cases[] = {
        {1, "distribution counts 0..99", 10, {0}, {99}},
        {2, "drawn numbers, only 0..49", 10, {50, 99}, {0, 49}},
        {3, "timer digits, all 'f' but one '0'", 4, {1, 14}, {15}},
    };
    make_program_records(folder);
    TZVMainForm* form = make_main();
    form->Show();
    Application->ProcessMessages();
    // The start is over, and no timer tick adds a digit to the ones set below.
    control<TTimer>(form, u"pRandom")->SetEnabled(false);
    end_start(form);
    // A developer looks at the graph on the bare window: its controls would hide most of it.
    for (int i = 0; i < form->ControlCount(); ++i)
        form->Controls(i)->SetVisible(false);
    // What the graph shows, set once nothing of the start (a random tick that came before the
    // timer stopped, on a busy machine) writes it any more.
    for (int i = 0; i < 100; ++i)
        disT[i] = i;
    for (int i = 0; i < 10000; ++i)
        rnumbeR[i] = i % 50;
    std::memset(rng_timeR, 'f', 28);
    rng_timeR[0] = '0';
    rng_timeR[28] = '\0';
    int mode = 0;
    form->OnPaint = [&](TObject*) { DisplayGraph(*form, mode); };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        mode = c.mode;
        const std::string png = (build_folder / ("main_graph_mode" + std::to_string(c.mode) + ".png")).string();
        ASSERT_TRUE(grab_to_png(form, png));
        auto centre = [&](int cell) {
            uint32_t rgb = 0;
            EXPECT_TRUE(png_pixel(png, 10 + (cell % c.columns) * 12 + 6, 10 + (cell / c.columns) * 12 + 6, rgb));
            return rgb;
        };
        for (int cell : c.white)
            EXPECT_EQ(centre(cell), 0xFFFFFFu) << "cell " << cell;
        for (int cell : c.blue)
            EXPECT_EQ(centre(cell), 0x0000FFu) << "cell " << cell;
    }
    form->OnPaint = nullptr; // the window outlives this test's locals
}

} // namespace

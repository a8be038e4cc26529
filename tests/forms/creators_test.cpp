#include "tests/forms/forms_fixture.h"

#include "forms/strings/string_resources.h"
#include "forms/text/layout_measures.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlists.h"

namespace {

// Marks every caption that passes the text hook, so a test sees which texts went through it.
class TBangHooks : public TProgramHooks {
public:
    void set_custom(TString& text) override {
        if (!text.IsEmpty())
            text << u"!";
    }
};

// Every character 10 wide and every line 15 high; CHAR_W 12 and OBJ_GAP 3.
class TCreatorsTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        metrics_ = std::make_unique<TScopedFixedMetrics>(10, 15);
        CHAR_W = 12;
        OBJ_GAP = 3;
        previous_hooks_ = set_program_hooks(std::make_unique<TBangHooks>());
        new_control_names();
        form = create_form<TTestDialog>(nullptr);
    }
    void TearDown() override {
        restore_control_names();
        set_program_hooks(std::move(previous_hooks_));
        // Installed after the fixture's own metrics, so given back before them.
        metrics_.reset();
        TFormsTest::TearDown();
    }
    TTestDialog* form = nullptr;

private:
    std::unique_ptr<TScopedFixedMetrics> metrics_;
    std::unique_ptr<TProgramHooks> previous_hooks_;
};

TEST_F(TCreatorsTest, CaptionedControlsMeasureTheHookedCaptionForEachSizeLeftAtZero) {
    const String long_caption(40, u'W');
    struct TCase {
        const char* what;
        TControl* control;
        int width, height;
    } cases[] = {
        // "abc!" is 40 wide: 3 x CHAR_W + 40
        {"radio, both automatic", create_TRadioButton(form, u"abc", 0, 0, 0, 0, nullptr), 76, 15},
        {"radio, height given", create_TRadioButton(form, u"abc", 0, 0, 0, 22, nullptr), 76, 22},
        // (3 x 12 + 40) x 23 / 20 = 87 (87.4 truncated); the height is the caption's + OBJ_GAP
        {"check box, both automatic", create_TCheckBox(form, u"abc", 0, 0, 0, 0, nullptr), 87, 18},
        {"check box, width given", create_TCheckBox(form, u"abc", 0, 0, 80, 0, nullptr), 80, 18},
        {"check box, height given", create_TCheckBox(form, u"abc", 0, 0, 0, 30, nullptr), 87, 30},
        {"check box, both given", create_TCheckBox(form, u"abc", 0, 0, 70, 25, nullptr), 70, 25},
        // "OK!" is 30 wide; the button border is 15 each way
        {"button, both automatic", create_TButton(form, u"OK", 0, 0, 0, 0, nullptr), 45, 30},
        {"button, height given", create_TButton(form, u"OK", 0, 0, 0, 40, nullptr), 45, 40},
        {"button, width given", create_TButton(form, u"OK", 0, 0, 60, 0, nullptr), 60, 30},
        // a caption wider than the cap is sized for the cap
        {"button, long caption", create_TButton(form, long_caption.c_str(), 0, 0, 0, 0, nullptr), BUTTON_WIDTH_CAP + 15,
         30},
        // a label keeps its automatic size unless both sizes are given
        {"label, automatic", create_TLabel(form, u"abc", 0, 0, 0, 20, nullptr, true), 40, 15},
        {"label, sized", create_TLabel(form, u"abc", 0, 0, 50, 20, nullptr, true), 50, 20},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.control->Width(), c.width);
        EXPECT_EQ(c.control->Height(), c.height);
        EXPECT_EQ(c.control->Caption().back(), u'!'); // the caption went through the hook
        EXPECT_EQ(c.control->Owner(), form);
        EXPECT_EQ(c.control->Parent(), form);
        EXPECT_TRUE(c.control->Visible());
    }
}

TEST_F(TCreatorsTest, TheRadioButtonsAutomaticWidthComesBackOnlyForAGivenWidth) {
    int width = 0;
    auto* automatic = create_TRadioButton2(form, u"abcd", 0, 0, width, 0, nullptr);
    EXPECT_EQ(automatic->Width(), 86); // 36 + "abcd!" 50
    EXPECT_EQ(width, 0);
    width = 200;
    auto* given = create_TRadioButton2(form, u"abcd", 0, 0, width, 0, nullptr);
    EXPECT_EQ(given->Width(), 200);
    EXPECT_EQ(width, 86);
    // The one-shot form works on a copy of the width.
    const int kept = 120;
    EXPECT_EQ(create_TRadioButton(form, u"abcd", 0, 0, kept, 0, nullptr)->Width(), 120);
    EXPECT_EQ(automatic->Name(), u"RButton1");
    EXPECT_EQ(given->Name(), u"RButton2");
}

TEST_F(TCreatorsTest, FieldsTakeTheirSizeAsGivenAndTheControlColour) {
    set_colors(rgb_color(4, 5, 6), rgb_color(1, 2, 3));
    auto* edit = create_TEdit(form, 7, 8, 90, 21, nullptr, u"text", false);
    auto* memo = create_TMemo(form, 1, 2, 200, 80, u"pNotes", u"a\r\nb");
    EXPECT_EQ(edit->Name(), u"EditBox1");
    EXPECT_EQ(edit->Text(), u"text"); // texts of fields do not pass the hook
    EXPECT_EQ(std::make_pair(edit->Width(), edit->Height()), std::make_pair(90, 21));
    EXPECT_EQ(std::make_pair(edit->Left(), edit->Top()), std::make_pair(7, 8));
    EXPECT_FALSE(edit->Visible());
    EXPECT_EQ(edit->Color(), rgb_color(1, 2, 3));
    EXPECT_EQ(memo->Name(), u"pNotes");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(std::make_pair(memo->Width(), memo->Height()), std::make_pair(200, 80));
    EXPECT_TRUE(memo->Visible());
    EXPECT_EQ(memo->Color(), rgb_color(1, 2, 3));
    set_colors(0, 0);
    EXPECT_EQ(back_coloR, clWindow);
    EXPECT_EQ(control_coloR, clWindow);
}

} // namespace

/*
 * Checks where the main window's pictures and links end up after LayoutButtons, and the two
 * helpers that size and place a single image. Expected places are literal pixels worked out by
 * hand from the image sizes, the text sizes given below and the client height. The first test
 * covers the normal height, the second a window too low for its rows, and the last calls the
 * helpers alone with a reference image at a known spot. A change to an image size, a gap or a
 * rounding step shifts several of these numbers together.
 */
#include "tests/app/main_fixture.h"

#include "platform/vcl/tlabel.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/support/form_control.h"

namespace {

// Texts are measured at 7 pixels a character and 15 a line, so the links are 189 ("How To
// Use The Data Zelvane"), 35 ("About") and 42 ("Backup") wide and 15 high.
class TMainLayoutTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        form = make_main();
    }
    struct TPlace {
        const char* name;
        TControl* control;
        int left, top, width, height;
    };
    // A negative width means that only the position is checked, for cases where the size is
    // already covered elsewhere.
    void expect_places(const std::vector<TPlace>& places) {
        for (const TPlace& p : places) {
            EXPECT_EQ(p.control->Left(), p.left) << p.name;
            EXPECT_EQ(p.control->Top(), p.top) << p.name;
            if (p.width >= 0) {
                EXPECT_EQ(p.control->Width(), p.width) << p.name;
                EXPECT_EQ(p.control->Height(), p.height) << p.name;
            }
        }
    }
    TZVMainForm* form = nullptr;
};

TEST_F(TMainLayoutTest, ButtonsAndLinksTakeTheirPlacesFromTheKeyPairButtonAndTheClientHeight) {
    // The lower row starts one gap v below the text buttons: 144 + 40 + 39 = 223. From left to
    // right it runs 39, then 39 + 110 + 92 = 241, then 241 + 116 + 92 = 449. EmailBtn is centred
    // on PeopleBtn, 217 + (116 - 86) / 2 = 232; centring it on RecoverBtn would give 231.
    form->LayoutButtons();
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
    // Client width: the key-pair button's right edge (470 + 156) and two gaps of 3.
    EXPECT_EQ(form->ClientWidth(), 632);
    EXPECT_EQ(form->ClientHeight(), 411);
    // v = (411 - 6 - 156 - 116 - 15) / 3 = 39; h = (632 - 110 - 2*39 - 116 - 144) / 2 = 92;
    // the links' top (217 + 116 + 411) / 2 - 15 / 2 = 365 and their gap (632 - 266) / 4 = 91.
    expect_places({
        {"EHeading", control<TImage>(form, u"EHeading"), 24, 24, 140, 40},
        {"DHeading", control<TImage>(form, u"DHeading"), 164, 24, 140, 40},
        {"EFile", control<TImage>(form, u"EFile"), 24, 64, 140, 40},
        {"DFile", control<TImage>(form, u"DFile"), 164, 64, 140, 40},
        {"GearBtn", control<TImage>(form, u"GearBtn"), 332, 29, 110, 110}, // gap 28, centred: 64 + (40 - 110) / 2
        {"KeysBtn", control<TImage>(form, u"KeysBtn"), 470, 6, 156, 156},  // 29 + (110 - 156) / 2
        {"EFolder", control<TImage>(form, u"EFolder"), 24, 104, 140, 40},
        {"DFolder", control<TImage>(form, u"DFolder"), 164, 104, 140, 40},
        {"EText", control<TImage>(form, u"EText"), 24, 144, 140, 40},
        {"DText", control<TImage>(form, u"DText"), 164, 144, 140, 40},
        {"RecoverBtn", control<TImage>(form, u"RecoverBtn"), 39, 223, 110, 103},
        {"PeopleBtn", control<TImage>(form, u"PeopleBtn"), 241, 217, 116, 116}, // 223 + (103 - 116) / 2, toward zero
        {"EmailBtn", control<TImage>(form, u"EmailBtn"), 449, 232, 144, 86},
        {"HowTo", control<TLabel>(form, u"HowTo"), 91, 365, 189, 15},
        {"About", control<TLabel>(form, u"About"), 371, 365, 35, 15},
        {"Backup", control<TLabel>(form, u"Backup"), 497, 365, 42, 15},
    });
}

TEST_F(TMainLayoutTest, ALowWindowGivesANegativeGapAndTheLowerRowOverlapsTheRowsAbove) {
    // The fixed heights add up to 6 + 156 + 116 + 15 = 293, so 250 leaves -43, and integer
    // division by 3 cuts toward zero to -14. The row then starts at 184 - 14 = 170.
    form->SetClientHeight(250);
    form->LayoutButtons();
    // v = (250 - 293) / 3 = -14; the links' top (164 + 116 + 250) / 2 - 7 = 258.
    expect_places({
        {"RecoverBtn", control<TImage>(form, u"RecoverBtn"), 39, 170, -1, -1},
        {"PeopleBtn", control<TImage>(form, u"PeopleBtn"), 241, 164, -1, -1},
        {"EmailBtn", control<TImage>(form, u"EmailBtn"), 449, 179, -1, -1},
        {"HowTo", control<TLabel>(form, u"HowTo"), 91, 258, -1, -1},
        {"Backup", control<TLabel>(form, u"Backup"), 497, 258, -1, -1},
    });
    // RecoverBtn's top at 170 lies above EText's bottom at 144 + 40 = 184, an overlap of 14
    // pixels.
    EXPECT_LT(control<TImage>(form, u"RecoverBtn")->Top(),
              control<TImage>(form, u"EText")->Top() + control<TImage>(form, u"EText")->Height());
}

TEST_F(TMainLayoutTest, AdjustImagePlacesRightOrBelowCentredAndSameSizeTakesTheFrames) {
    TImage* reference = control<TImage>(form, u"KeysBtn");
    TImage* image = control<TImage>(form, u"EmailBtn");
    reference->SetBounds(10, 20, 156, 156);
    // The size must be taken before the image is placed, since centring uses the image's own width
    // and height.
    same_size(image, control<TImageList>(form, u"EmailImageList"));
    EXPECT_EQ(image->Width(), 144);
    EXPECT_EQ(image->Height(), 86);
    // 'H' puts the image to the right, 10 + 156 + 5 = 171, and centres it vertically, 20 + (156 -
    // 86) / 2 = 55.
    form->AdjustImage(reference, image, 'H', 5);
    EXPECT_EQ(image->Left(), 171);
    EXPECT_EQ(image->Top(), 55);
    // 'V' puts it below and centres it horizontally, 10 + (156 - 144) / 2 = 16. A negative gap
    // moves it up into the reference: 20 + 156 - 4 = 172.
    form->AdjustImage(reference, image, 'V', -4);
    EXPECT_EQ(image->Left(), 16);
    EXPECT_EQ(image->Top(), 172);
}

} // namespace

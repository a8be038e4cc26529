#include "tests/app/main_fixture.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/main/main_globals.h"
#include "app/main/main_timers.h"
#include "app/main/splash.h"
#include "app/main/verses.h"
#include "forms/metrics/text_measure.h"
#include "foundation/diag/reseller.h"
#include "foundation/numeric/random_order.h"
#include "platform/vcl/shown_pixels.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/profile.h"
#include "tests/app/main_form_peer.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

namespace {

// The splash paints its texts and pictures on the form itself: no controls to find bands by.
constexpr int splash_bands = 0;

// The start screen of a shown main window, painted on demand.
class TSplashTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        make_program_records(folder);
    }
    void TearDown() override {
        load_verses(); // the tests put verses of their own in
        TAppTest::TearDown();
    }
    // Shows the main window and waits for its splash. The splash ends at the start timer's
    // tick, two seconds on, which a busy machine can spend before the first look: held, the
    // timer ticks for nothing and the splash stays until the test ends it.
    void show(bool hold_splash = true) {
        form = make_main();
        if (hold_splash)
            control<TTimer>(form, u"pVersion")->OnTimer = nullptr;
        form->Show();
        Application->ProcessMessages();
        // The splash state follows the show through the loop, which a busy machine runs late.
        ASSERT_TRUE(wait_until(
            [&] {
                const int state = TMainFormPeer::startup_state(*form);
                return hold_splash ? state == 1 : state >= 0;
            },
            60000))
            << "startup state " << static_cast<int>(TMainFormPeer::startup_state(*form));
    }
    // Every verse becomes the given text, so the one this run drew shows it.
    void use_verse(const std::u16string& text, const char16_t* reference = u"Psalm 23:1") {
        const int verses = std::max(NUM_VERSES, 1);
        biblE.Stretch(2 * verses);
        for (int k = 1; k <= verses; ++k) {
            biblE.Init(2 * k - 1, new TString(text.c_str()));
            biblE.Init(2 * k, new TString(reference));
        }
        NUM_VERSES = verses;
    }
    // Paints the window and counts the pixels of a colour below the given row.
    int pixels_of(TColor colour, int from_row = 0) {
        TShownPixels px;
        EXPECT_TRUE(grab_shown_pixels(form, px));
        int n = 0;
        for (int y = from_row; y < px.height; ++y)
            for (int x = 0; x < px.width; ++x)
                n += px.At(x, y) == colour;
        return n;
    }
    int verse_pixels() { return pixels_of(verse_coloR[color_indeX < 0 ? 0 : color_indeX], form->ClientHeight() / 2); }
    void paint() { (void)pixels_of(clNone); }
    // Pixels unlike the background in the band above the product line, where the logo goes.
    int marks_above_banner() {
        TShownPixels px;
        EXPECT_TRUE(grab_shown_pixels(form, px));
        const TColor back = px.At(1, px.height / 2);
        int n = 0;
        for (int y = 0; y < px.height / 3; ++y)
            for (int x = px.width / 4; x < px.width * 3 / 4; ++x)
                n += px.At(x, y) != back;
        return n;
    }

    TZVMainForm* form = nullptr;
};

TEST_F(TSplashTest, TheSplashStaysThirtyMillisecondsACharacterAndAtLeastTwoSeconds) {
    show();
    struct TCase {
        size_t length;
        unsigned ms;
    };
    for (const TCase& c : {TCase{100, 3000}, TCase{50, 2000}, TCase{10, 2000}, TCase{120, 3600}}) {
        SCOPED_TRACE(c.length);
        use_verse(std::u16string(c.length, u'a'));
        paint();
        EXPECT_EQ(control<TTimer>(form, u"pVersion")->Interval(), c.ms);
        EXPECT_TRUE(control<TTimer>(form, u"pVersion")->Enabled());
    }
    // While the start timer's own handler runs (the first run's settings dialog is open over
    // the splash), a repaint must not arm it again: a second tick would open a second dialog.
    control<TTimer>(form, u"pVersion")->SetEnabled(false);
    paint();
    EXPECT_FALSE(control<TTimer>(form, u"pVersion")->Enabled());
}

// A desktop repaints a splash often; the verse still stays its time once, not from the last
// repaint on.
TEST_F(TSplashTest, RepaintsDoNotPostponeTheEndOfTheSplash) {
    inititializE = true;
    profile_namE = u"Ann Example";
    show(false);
    use_verse(u"Short verse");
    paint();
    if (TMainFormPeer::startup_state(*form) == 1) {
        EXPECT_EQ(control<TTimer>(form, u"pVersion")->Interval(), 2000u);
    }
    // A repaint that postponed the end would, repainted without pause, keep the splash for good.
    EXPECT_TRUE(wait_until(
        [&] {
            paint();
            return TMainFormPeer::startup_state(*form) == 0;
        },
        30000))
        << "the splash was still shown after 30 s of repaints";
}

TEST_F(TSplashTest, TheVerseKeepsItsColourThroughRepaintsAndTheButtonsStayHidden) {
    show();
    use_verse(u"WWWWWWWWWW MMMMMMMMMM WWWWWWWWWW");
    sys_srand(7);
    const int first = verse_pixels();
    const int colour = color_indeX;
    ASSERT_GE(colour, 0);
    ASSERT_LE(colour, 3);
    EXPECT_GT(first, 0);
    EXPECT_FALSE(control<TImage>(form, u"EFile")->Visible());
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        sys_srand(seed);
        EXPECT_EQ(verse_pixels(), first);
        EXPECT_EQ(color_indeX, colour);
    }
    // The first tick ends the splash; the next paint shows the buttons and no verse.
    inititializE = true;
    profile_namE = u"Ann Example";
    form->pVersionTimer(form);
    EXPECT_EQ(TMainFormPeer::startup_state(*form), 0);
    EXPECT_EQ(verse_pixels(), 0);
    EXPECT_TRUE(control<TImage>(form, u"EFile")->Visible());
}

TEST_F(TSplashTest, WithAPendingFileNeitherBannerNorVerseAndTheButtonsFollowTheFirstTick) {
    file_to_opeN = u"/tmp/waiting.zve";
    show();
    use_verse(std::u16string(100, u'W'));
    paint();
    EXPECT_EQ(color_indeX, -1); // nothing of the splash was painted
    EXPECT_EQ(font_sizE.cy, 0);
    EXPECT_EQ(control<TTimer>(form, u"pVersion")->Interval(), 100u); // the first tick comes 100 ms after the login
    EXPECT_FALSE(control<TImage>(form, u"EFile")->Visible());
    inititializE = true;
    profile_namE = u"Ann Example";
    form->pVersionTimer(form);
    paint();
    EXPECT_TRUE(control<TImage>(form, u"EFile")->Visible());
    EXPECT_TRUE(file_to_opeN.IsEmpty());
}

// The verses are public-domain texts: the reference names their translation, never another.
TEST_F(TSplashTest, TheReferenceIsFollowedByTheVersesTranslation) {
    use_real_metrics();
    show();
    use_verse(u"WWWW", u"Psalm 23:1");
    color_indeX = 0;
    TShownPixels px;
    ASSERT_TRUE(grab_shown_pixels(form, px));
    int right = -1;
    for (int y = form->ClientHeight() / 2; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            if (px.At(x, y) == verse_coloR[0])
                right = std::max(right, x);
    TCanvas& canvas = *form->Canvas();
    const int h = font_sizE.cy;
    const int reference_end = 4 * h + text_size(u"WWWW", &canvas, 0).cx + text_size(u"Psalm 23:1", &canvas, 0).cx;
    const int suffix = text_size(VERSE_source, &canvas, 0).cx;
    EXPECT_EQ(std::u16string(VERSE_source), u" (KJV)");
    EXPECT_GT(right, reference_end + suffix / 2);
    EXPECT_LE(right, reference_end + suffix + 2);
}

TEST_F(TSplashTest, TheMakersLogoIsLoadedOnceAndAMissingOneReportedOnce) {
    use_real_metrics();
    std::filesystem::remove(folder / "quenor.jpg");
    show();
    reseller_NAME = u"Quenor Software"; // the window names its own seller
    // The report comes after the paint that tried the logo: waited for, then more paints
    // must not report it again.
    EXPECT_TRUE(wait_until(
        [&] {
            paint();
            return !ui_->boxes.empty();
        },
        60000));
    for (int i = 0; i < 3; ++i) {
        paint();
        Application->ProcessMessages();
    }
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    EXPECT_NE(ui_->boxes[0].text.find(u"quenor.jpg\ndoes not exist (while Displaying Main Window)"),
              std::u16string::npos);
    expect_finished_look(form, "splash_without_logo", (build_folder / "splash_without_logo.png").string(), {},
                         splash_bands);
}

TEST_F(TSplashTest, ScreenshotsOfTheSplashWithTheLogoAndWithout) {
    use_real_metrics();
    show();
    reseller_NAME = u"Another Seller"; // a seller other than the maker shows no logo
    use_verse(u"The LORD is my shepherd; I shall not want.");
    color_indeX = 0;
    expect_finished_look(form, "splash", (build_folder / "splash.png").string(), {}, splash_bands);
    const int plain = marks_above_banner();

    reseller_NAME = u"Quenor Software";
    // The logo is loaded after the paint that asked for it and shows at a later one: on a real
    // display once the window system has drawn it, which a busy machine does late. The picture
    // is taken once it shows.
    EXPECT_TRUE(wait_until(
        [&] {
            paint();
            return marks_above_banner() > plain + 100;
        },
        60000))
        << "no logo above the banner";
    expect_finished_look(form, "splash_with_logo", (build_folder / "splash_with_logo.png").string(), {}, splash_bands);
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
    EXPECT_GT(marks_above_banner(), plain + 100);
}

} // namespace

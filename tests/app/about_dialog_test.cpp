/*
 * Checks the about dialog's texts, keys and look by showing it and reading its controls by name.
 * The fixture creates the dialog with 2023 as its first year. Tests that depend on the current
 * year fix the clock before the dialog is created, and the fixture releases it after each test.
 */
#include "tests/app/main_fixture.h"

#include <string>

#include "app/about/about_dialog.h"
#include "platform/os/clock.h"
#include "platform/vcl/shown_pixels.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/vcl_testing.h"
#include "platform/vcl/window_messages.h"
#include "records/program/settings_record.h"
#include "tests/forms/shown_texts.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

namespace {

// Mid-year, so that no time zone moves the year.
constexpr std::int64_t JUNE_2023 = 1'686'000'000;
constexpr std::int64_t JUNE_2025 = 1'749'000'000;

class TAboutTest : public TAppTest {
protected:
    // The clock is released here and not in the tests, so a failed assertion cannot leave a fixed
    // year for the next test.
    void TearDown() override {
        plat::os::set_test_now(std::nullopt);
        TAppTest::TearDown();
    }
    // The messages Show has queued are handled before the dialog is returned, so the tests read it
    // in its shown state.
    TAboutDialog* show(const char16_t* title = u"About Data Zelvane") {
        auto* d = create_form<TAboutDialog>(nullptr, title, u"2023");
        d->Show();
        Application->ProcessMessages();
        return d;
    }
    // The search moves on by one character, so overlapping matches count separately: "yyyyy" holds
    // "yyyy" twice.
    static int count(const std::u16string& text, const std::u16string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

TEST_F(TAboutTest, TheNoticeNamesTheFirstYearAloneInItsOwnYearThenTheSpan) {
    struct TCase {
        std::int64_t now;
        const char16_t* years;
    };
    for (const TCase& c : {TCase{JUNE_2023, u"(c) 2023 Quenor"}, TCase{JUNE_2025, u"(c) 2023-2025 Quenor"}}) {
        plat::os::set_test_now(c.now);
        TAboutDialog* d = show();
        const std::u16string notice = control<TLabel>(d, u"pNotice")->Caption();
        EXPECT_EQ(count(notice, c.years), 1) << to_utf8(notice);
        // A span written as 2023-2023 in the first year would make this count 2.
        EXPECT_EQ(count(notice, u"2023"), 1) << to_utf8(notice);
        EXPECT_EQ(count(notice, u"yyyy") + count(notice, u"YYYY"), 0) << to_utf8(notice);
        d->Free();
    }
}

TEST_F(TAboutTest, TheCaptionEndsInOneColonAndTheLinesNameVersionAndSystem) {
    // The title is given without and with its colon; both must end in exactly one.
    for (const char16_t* title : {u"About Data Zelvane", u"About Data Zelvane:"}) {
        TAboutDialog* d = show(title);
        EXPECT_EQ(d->Caption(), u"About Data Zelvane:");
        d->Free();
    }
    TAboutDialog* d = show();
    EXPECT_EQ(control<TLabel>(d, u"Label3")->Caption(), u"Version #:");
    EXPECT_EQ(control<TLabel>(d, u"pProgVersion")->Caption(), u"1.05 (64-bit)");
    EXPECT_TRUE(control<TLabel>(d, u"pProgVersion")->Font()->Style() & fsBold);
    // On Linux the line is the system's own details, without a "Windows" in front.
    EXPECT_FALSE(control<TLabel>(d, u"pWinVersion")->Caption().empty());
    EXPECT_EQ(control<TLabel>(d, u"pWinVersion")->Caption().find(u"Windows"), std::u16string::npos);
    EXPECT_EQ(control<TButton>(d, u"pOk")->Caption(), u"OK");
    d->Free();
    // The logo as laid out, before the show scales the dialog to the screen's font.
    auto* unshown = create_form<TAboutDialog>(nullptr, u"About", u"2023");
    EXPECT_EQ(control<TImage>(unshown, u"IC_QUENOR")->Width(), 40);
    EXPECT_EQ(control<TImage>(unshown, u"IC_QUENOR")->Height(), 20);
}

TEST_F(TAboutTest, OkAndEscapeEndTheRun) {
    TAboutDialog* d = show();
    press_key(d, VK_ESCAPE);
    EXPECT_EQ(d->ModalResult(), mrCancel);
    // The result of Escape is cleared first, so that mrOk can only come from the click.
    d->SetModalResult(mrNone);
    click_at(control<TButton>(d, u"pOk"));
    EXPECT_EQ(d->ModalResult(), mrOk);
}

TEST_F(TAboutTest, ScreenshotOfTheAboutDialog) {
    // The real metrics and the fixed year are set before the dialog is created, so that the
    // picture is drawn with both.
    use_real_metrics();
    plat::os::set_test_now(JUNE_2025);
    TAboutDialog* d = show();
    EXPECT_TRUE(shows(d, {u"About Data Zelvane:", u"Version #:", u"1.05 (64-bit)", u"Copyright (c) 2023-2025", u"OK"}));
    expect_finished_look(d, "about_dialog", (build_folder / "about_dialog.png").string());
    // The maker's logo stands on the dialog's own colour: no strip of another round it.
    TShownPixels shown;
    ASSERT_TRUE(grab_shown_pixels(d, shown));
    const TControl* logo = control<TImage>(d, u"IC_QUENOR");
    const TColor face = shown_color(d->Color());
    // Three corners of the logo are sampled. Its Left and Top turn them into positions in the
    // dialog, and the last column is the width less one, 39 for a logo 40 wide.
    for (const auto& [x, y] : {std::pair{0, 0}, {logo->Width() - 1, 0}, {0, logo->Height() - 1}})
        EXPECT_EQ(shown.At(logo->Left() + x, logo->Top() + y), face) << x << "," << y;
}

} // namespace

#include "tests/forms/forms_fixture.h"

#include "forms/progress/progress_window.h"
#include "forms/ui/vcl_ui_service.h"
#include "foundation/diag/messages.h"
#include "foundation/ui/program_hooks.h"
#include "platform/vcl/vcl_testing.h"
#include "platform/vcl/window_messages.h"

namespace {

using TVclUiServiceTest = TFormsTest;

TEST_F(TVclUiServiceTest, BoxesLoopCursorAndClipboardGoThroughTheLayer) {
    install_vcl_ui_service();
    String seen;
    answer_next_box(mb::IDNO, &seen);
    EXPECT_EQ(msg_box(nullptr, u"Replace the file?", u"Question:", 0x24), mb::IDNO);
    EXPECT_EQ(seen, u"Replace the file?");

    auto* form = create_form<TTestDialog>(nullptr);
    auto* button = new TButton(form);
    button->SetParent(form);
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    post_message(button->Handle(), BM_CLICK, 0, 0);
    tslice();
    EXPECT_EQ(clicks, 1);

    ui().set_screen_cursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    ui().set_screen_cursor(crDefault);
    ui().set_clipboard_text(u"abc");
    EXPECT_EQ(Clipboard()->AsText(), u"abc");
    EXPECT_EQ(ui().form_window(form), nullptr); // not shown
    form->Show();
    EXPECT_EQ(ui().form_window(form), form->Handle());
    TString title;
    form->SetCaption(u"Encrypt");
    ui().window_title(form->Handle(), title);
    EXPECT_EQ(str(title), u"Encrypt");
}

TEST_F(TVclUiServiceTest, ProgressAndScreenFontsReachTheWindowLayer) {
    install_vcl_ui_service();
    EXPECT_EQ(ui().progress_min_visible(), MIN_VISIBLE);
    ui().progress_msg(u"Adding from record# 1", 0, true);
    ASSERT_NE(progress_dialoGP, nullptr);
    EXPECT_TRUE(progress_dialoGP->Visible());
    delete_progress_msg();

    const int count = ui().screen_font_count();
    ASSERT_GT(count, 0);
    TString first;
    EXPECT_TRUE(ui().screen_font_name(1, first));
    EXPECT_EQ(str(first), Screen->Fonts().front());
    EXPECT_FALSE(ui().screen_font_name(0, first));
    EXPECT_FALSE(ui().screen_font_name(count + 1, first));
}

} // namespace

/*
 * Checks that calls made through ui() and the helpers built on it reach the real windows, cursor,
 * clipboard, fonts and keyboard. Once install_vcl_ui_service has run, a box really waits for an
 * answer, so the answer is arranged beforehand, given by a timer, or the double is put back on top
 * of the real layer. The last test has another process send a request to a dialog that asks a box
 * while handling it, and checks that the sender gets its result before the box appears.
 */
#include "tests/forms/forms_fixture.h"

#include "forms/message/message_box.h"
#include "forms/progress/progress_window.h"
#include "forms/text/layout_measures.h"
#include "forms/ui/vcl_ui_service.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/os/os_helpers.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/user_dirs.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "platform/vcl/window_messages.h"
#include "tests/support/form_control.h"
#include "tests/support/request_sender.h"
#include "tests/support/work_folder.h"

namespace {

using TVclUiServiceTest = TFormsTest;

TEST_F(TVclUiServiceTest, BoxesLoopCursorAndClipboardGoThroughTheLayer) {
    install_vcl_ui_service();
    String seen;
    // Arranged first, because msg_box does not return until its box is answered.
    answer_next_box(mb::IDNO, &seen);
    EXPECT_EQ(msg_box(nullptr, u"Replace the file?", u"Question:", 0x24), mb::IDNO);
    EXPECT_EQ(seen, u"Replace the file?");

    auto* form = create_form<TTestDialog>(nullptr);
    auto* button = new TButton(form);
    button->SetParent(form);
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    // Posted and not sent: the click lies in the queue until tslice lets the messages run.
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
    // With a time of 0 the text is shown at once instead of being queued.
    ui().progress_msg(u"Adding from record# 1", 0, true);
    ASSERT_NE(progress_dialoGP, nullptr);
    EXPECT_TRUE(progress_dialoGP->Visible());
    delete_progress_msg();

    const int count = ui().screen_font_count();
    ASSERT_GT(count, 0);
    TString first;
    // Fonts are numbered from 1 to the count, so number 1 is the front of the list, and both 0 and
    // count + 1 are refused.
    EXPECT_TRUE(ui().screen_font_name(1, first));
    EXPECT_EQ(str(first), Screen->Fonts().front());
    EXPECT_FALSE(ui().screen_font_name(0, first));
    EXPECT_FALSE(ui().screen_font_name(count + 1, first));
}

// The start's checks that a held Shift opens (the system's name, a working folder in temporary
// space) see the keyboard through the layer; boxes go to the double so that none waits.
TEST_F(TVclUiServiceTest, ShiftHeldAtStartOpensTheChecksThatAskForIt) {
    install_vcl_ui_service();
    auto boxes = std::make_unique<TUiDouble>();
    // Ownership moves into the service with the next call, so this pointer is good only until the
    // real layer is put back at the end.
    TUiDouble* seen = boxes.get();
    auto real = set_ui_service(std::move(boxes));
    const std::filesystem::path work = make_work_folder("shift");
    std::filesystem::create_directories(work / "app");
    std::filesystem::create_directories(work / "Temp/inner");
    // The working folder belongs to the whole process; it is changed back before the temporary
    // tree is deleted.
    const std::string before = plat::os::current_folder();
    exe_namE = (work / "app/zelvane").c_str();
    // Both passes take the same steps, so any difference in the boxes comes from the Shift key
    // alone.
    for (const bool held : {false, true}) {
        set_test_shift_state(held);
        seen->boxes.clear();
        // Answers the one question that is asked, the "Confirm:" box; with No, the name found
        // stays as it is.
        seen->answers = {mb::IDNO};
        TString name;
        win_version(name, nullptr);
        ASSERT_TRUE(plat::os::change_folder((work / "Temp/inner").string()));
        TString dir;
        // The folder is refused in both passes; Shift decides only whether a box says so.
        EXPECT_FALSE(get_cur_dir(dir));
        std::vector<std::u16string> titles;
        for (const TShownBox& box : seen->boxes)
            titles.push_back(box.title);
        const std::vector<std::u16string> asked = {u"Confirm:", u"Info:"};
        EXPECT_EQ(titles, held ? asked : std::vector<std::u16string>()) << "Shift held: " << held;
        EXPECT_EQ(str(name), u"LX") << "answered No: the guess stays";
    }
    // The boxes left are those of the second pass, with Shift held: the question about the name
    // first, then the one about the folder.
    ASSERT_FALSE(seen->boxes.empty());
    EXPECT_EQ(seen->boxes[1].text.rfind(u"Invalid current working directory:\n   ", 0), 0u);
    (void)plat::os::change_folder(before);
    (void)set_ui_service(std::move(real));
    std::filesystem::remove_all(work);
}

// A dialog that asks the program's own box while it handles a request of another process.
class TAskingDialog : public TTestDialog {
public:
    explicit TAskingDialog(TComponent* owner) : TTestDialog(owner) {}
    void Dispatch(TMessage& message) override {
        // Registering the same name again gives the same id, so dialog, test and sender agree on
        // it without sharing a number.
        if (message.Msg != register_window_message(u"RG_TEST_ASK")) {
            TTestDialog::Dispatch(message);
            return;
        }
        // Called in the middle of the sender's request: it returns the first button's value
        // without waiting for the user, and the box itself comes up later.
        answer = ui().form_msg_box(this, nullptr, u"Shown after the answer", u"Note:", u"OK", u"Cancel", nullptr,
                                   TBoxAlign::centre, 0, false);
        // This is the 1 that the sender reports after the colon in "0:1".
        message.Result = 1;
    }
    int answer = 0;
};

// The box waits until the other process has its answer, and the call takes the first button.
TEST_F(TVclUiServiceTest, AFormBoxAskedDuringARequestFollowsTheAnswer) {
    // Declared first, so that it outlives the timer and the sender, which are destroyed before it.
    TScopedRuntimeFolder runtime;
    ASSERT_TRUE(runtime.ok());
    install_vcl_ui_service();
    auto* form = create_form<TAskingDialog>(nullptr);
    // Both globals point at this test's form and are cleared at the end so that they do not
    // outlast it.
    main_forM = form;
    global_DCP = form->Canvas();
    form->Show();
    // Must be done before the sender starts, since the other process reaches the form through its
    // registered entry.
    ASSERT_TRUE(plat::os::register_window(static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(form->Handle())),
                                          "TAskingDialog", "Asking"));
    register_window_message(u"RG_TEST_ASK");
    TRequestSender sender;
    plat::os::TWindowMessage ask;
    ask.name = "RG_TEST_ASK";
    sender.start(form->Handle(), ask);

    String shown;
    bool answered_first = false;
    TTimer watch(nullptr);
    watch.SetInterval(5);
    watch.OnTimer = [&](TObject*) {
        // A plain modal box here would be wrong. Its text is kept and the box closed, so the test
        // fails on the title check instead of hanging.
        if (const String plain = modal_box_text(); !plain.empty()) { // never the box asked for
            shown = plain;
            close_modal_dialog();
            return;
        }
        for (TForm* f : TForm::Forms())
            if (auto* box = dynamic_cast<TpMessageBox*>(f); box && box->Showing()) {
                // Switched off first, so that no further tick comes in while this one waits for
                // the sender and clicks the button.
                watch.SetEnabled(false);
                // Were the box up before the answer, the sender could not report while it is.
                answered_first = sender.reported(2000);
                // Read before the click, which may take the box away; setting it is also what ends
                // the wait below.
                shown = box->Caption();
                control<TButton>(box, u"pButton1")->Click();
                return;
            }
    };
    watch.SetEnabled(true);
    EXPECT_TRUE(wait_until([&] { return !shown.empty(); }, 20000));
    EXPECT_TRUE(answered_first);
    EXPECT_EQ(shown, u"Note:");
    // The value the dialog got during the request, long before the button was clicked.
    EXPECT_EQ(form->answer, 3);
    EXPECT_EQ(sender.report(), "0:1");
    main_forM = nullptr;
    global_DCP = nullptr;
}

} // namespace

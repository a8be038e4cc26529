/*
 * Exercises forms from creation to destruction: layouts read from text, focus, Enter and Escape,
 * modal runs, scaling, scroll bars, painting, key preview and owner windows. ShowModal does not
 * return until its run ends, so a test first queues a step on a one-shot timer, which then acts
 * from inside the modal loop. Outside a modal run, a test turns the loop itself with
 * ProcessMessages, or with wait_until where the moment of an event is not fixed. Tests that need
 * named controls use a form that reads the sample layout, the others a plain sample form. The
 * layout reporter, the window directory and the main form are not tied to one test's form, so the
 * tests that set them clear them at their end.
 */
#include "tests/platform/vcl/vcl_fixture.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/vcl/dialogs.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tcontainers.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/title_bar.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"

namespace {

using TFormTest = TVclTest;

// Reads the bytes as they are, line ends included. A file that cannot be opened gives an empty
// string and no error of its own.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `step` once the modal loop is running.
void after_start(TForm* owner, std::function<void()> step) {
    // The timer belongs to the form, so it needs no clean-up in the test.
    auto* timer = new TTimer(owner);
    timer->SetInterval(20);
    timer->OnTimer = [timer, step](TObject*) {
        // Stopped before the step runs: a step that takes longer than the interval is not started
        // again, and the timer is not touched after a step that may have freed its owner.
        timer->SetEnabled(false);
        step();
    };
}

// A sample form that takes its controls from the layout file in the test data. They are in place
// when create_form returns, so tests look them up by their layout names (pOk, pCancel, pName)
// straight away.
class TLayoutForm : public TSampleForm {
public:
    using TSampleForm::TSampleForm;
    void ReadLayouts() override {
        // A failed ASSERT_TRUE returns from this method only; the test that is making the form
        // runs on.
        ASSERT_TRUE(ReadLayoutText(read_file(ZELVANE_TEST_DATA "/forms/sample_dialog.txt"), u"sample_dialog"));
    }
};

// One form is run twice. The end of a modal run hides the form without destroying it, so the
// second ShowModal shows the same object again and its count of shows goes from 1 to 2.
TEST_F(TFormTest, ALayoutFormRunsModallyAndItsDefaultAndCancelButtonsAnswerEnterAndEscape) {
    auto* form = create_form<TLayoutForm>(nullptr);
    auto* ok = dynamic_cast<TButton*>(form->FindComponent(u"pOk"));
    auto* cancel = dynamic_cast<TButton*>(form->FindComponent(u"pCancel"));
    auto* edit = dynamic_cast<TEdit*>(form->FindComponent(u"pName"));
    ASSERT_TRUE(ok && cancel && edit);
    EXPECT_EQ(form->Caption(), u"Sample 'dialog'");
    EXPECT_EQ(form->DefaultButton(), nullptr); // not shown yet

    after_start(form, [form, edit] {
        // The focus is put in the edit so that Enter has to find its way from there to the default
        // button, and is not simply pressed on a button that has the focus.
        edit->SetFocus();
        press_key(form, VK_RETURN);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->shows, 1);
    EXPECT_FALSE(form->Visible());

    after_start(form, [form] { press_key(form, VK_ESCAPE); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(form->shows, 2);

    // A screenshot a person can look at.
    form->Show();
    // Lets the pending show and paint events run before the picture is taken.
    Application->ProcessMessages();
    EXPECT_TRUE(grab_to_png(form, "sample_dialog.png"));
}

// A form shown without a control of its choice gives the focus to its first control, where
// what the user types shows; one it chose before it was shown gets it as it appears.
TEST_F(TFormTest, AShownFormHasTheFocusOnAControlOfItsOwn) {
    auto* form = create_form<TLayoutForm>(nullptr);
    auto* edit = dynamic_cast<TEdit*>(form->FindComponent(u"pName"));
    auto* cancel = dynamic_cast<TButton*>(form->FindComponent(u"pCancel"));
    ASSERT_TRUE(edit && cancel);
    form->Show();
    // The focus may come some turns of the loop after Show, so it is waited for and not checked at
    // once.
    EXPECT_TRUE(wait_until([edit] { return edit->Focused(); }, 30000)) << "the first control has no focus";
    EXPECT_EQ(form->ActiveControl(), edit);
    form->Hide();
    destroy_object(form);

    form = create_form<TLayoutForm>(nullptr);
    // Looked up again because the earlier pointer went with the form destroyed above.
    cancel = dynamic_cast<TButton*>(form->FindComponent(u"pCancel"));
    form->SetActiveControl(cancel);
    form->Show();
    EXPECT_TRUE(wait_until([cancel] { return cancel->Focused(); }, 30000)) << "the chosen control has no focus";
    destroy_object(form);
}

// A click on the form's empty part or on a caption, as the user gives it, leaves the keyboard
// in the box: what is typed next goes on into it, and Enter still presses the default button.
TEST_F(TFormTest, AClickBesideTheBoxLeavesItTheKeyboard) {
    // A place to click, in the client coordinates of the form. Both points depend on where the
    // sample layout puts its controls: if those move, a point may land on a control that takes the
    // focus.
    struct TCase {
        const char* what;
        int x, y;
    };
    for (const TCase c : {TCase{"the empty part", 115, 60}, TCase{"the caption", 20, 18}}) {
        SCOPED_TRACE(c.what);
        auto* form = create_form<TLayoutForm>(nullptr);
        auto* edit = dynamic_cast<TEdit*>(form->FindComponent(u"pName"));
        ASSERT_TRUE(edit);
        // Emptied first, so that the comparison below sees only what is typed here.
        edit->SetCaption(u"");
        form->Show();
        ASSERT_TRUE(wait_until([edit] { return edit->Focused(); }, 30000));
        type_text(form, u"abc");
        click_at(form, c.x, c.y);
        Application->ProcessMessages();
        EXPECT_TRUE(edit->Focused()) << "the click took the keyboard from the box";
        type_text(form, u"def");
        // Checks the caret as well as the focus: had the click selected the text, "def" would have
        // replaced "abc", and a caret sent to the start would give "defabc".
        EXPECT_EQ(edit->Caption(), u"abcdef");
        press_key(form, VK_RETURN);
        // The form was opened with Show, so no modal run is there to return the result; it is read
        // from the form itself.
        EXPECT_EQ(form->ModalResult(), mrOk) << "Enter reached the default button";
        destroy_object(form);
    }
}

// Enter and Escape go to the first such button that can be pressed, also inside a panel.
TEST_F(TFormTest, TheDefaultAndCancelButtonsAreTheShownEnabledOnesAtAnyDepth) {
    auto* form = create_form<TSampleForm>(nullptr);
    // Makes a button owned by the form but placed in `parent`, flagged as the default button or
    // else as the cancel button. Owner and parent differ for the buttons inside the panel.
    auto button = [form](TWinControl* parent, bool is_default) {
        auto* b = new TButton(form);
        b->SetParent(parent);
        if (is_default)
            b->SetDefault(true);
        else
            b->SetCancel(true);
        return b;
    };
    // The unusable candidates are made first and directly on the form, so a search that stopped at
    // the first flagged button would return one of them and not the pair inside the panel.
    TButton* disabled_ok = button(form, true);
    disabled_ok->SetEnabled(false);
    TButton* hidden_cancel = button(form, false);
    hidden_cancel->Hide();
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    TButton* ok = button(panel, true);
    TButton* cancel = button(panel, false);
    form->Show();
    Application->ProcessMessages();
    EXPECT_EQ(form->DefaultButton(), ok);
    EXPECT_EQ(form->CancelButton(), cancel);
    // Hiding the panel changes no setting of the buttons themselves, yet both drop out: a button
    // counts as shown only when its parents are shown too.
    panel->Hide();
    EXPECT_EQ(form->DefaultButton(), nullptr);
    EXPECT_EQ(form->CancelButton(), nullptr);
    form->Free();
}

TEST_F(TFormTest, LayoutSizesAreScaledFromTheDesignResolution) {
    // Set before the form is made, because the sizes are scaled while the layout is read.
    Screen->SetTestPixelsPerInch(96);
    auto* form = create_form<TLayoutForm>(nullptr);
    auto* ok = dynamic_cast<TButton*>(form->FindComponent(u"pOk"));
    // The layout says 115 pixels per inch: 230 becomes 230 x 96 / 115 = 192.
    EXPECT_EQ(form->ClientWidth(), 192);
    // 92 x 96 / 115 is 76.8 and -12 x 96 / 115 is about -10.02, neither a whole number, so the
    // expected values go through mul_div to be rounded in the same way as the form's.
    EXPECT_EQ(ok->Width(), mul_div(92, 96, 115));
    EXPECT_EQ(form->Font()->Height(), mul_div(-12, 96, 115));
    EXPECT_EQ(form->PixelsPerInch(), 96);
    EXPECT_TRUE(form->Font()->Style() & fsBold);
    EXPECT_EQ(form->Font()->Name(), u"MS Sans Serif");
}

// Forms of one layout with one owner, as a box opened over a dialog built on the same base:
// each is made, the later ones under a name of their own; one without an owner keeps it.
TEST_F(TFormTest, FormsOfOneLayoutWithOneOwnerEachGetAName) {
    auto* owner = create_form<TSampleForm>(nullptr);
    TLayoutForm* forms[3] = {};
    for (auto*& form : forms)
        ASSERT_NO_THROW(form = create_form<TLayoutForm>(owner));
    EXPECT_EQ(forms[0]->Name(), u"SampleDialog");
    EXPECT_EQ(forms[1]->Name(), u"SampleDialog_1");
    EXPECT_EQ(forms[2]->Name(), u"SampleDialog_2");
    // Frees the middle name while _2 is still taken. The next form gets _1 again, so the suffix is
    // the lowest free number and not a running count.
    destroy_object(forms[1]);
    TLayoutForm* again = nullptr;
    ASSERT_NO_THROW(again = create_form<TLayoutForm>(owner));
    EXPECT_EQ(again->Name(), u"SampleDialog_1");
    EXPECT_EQ(create_form<TLayoutForm>(nullptr)->Name(), u"SampleDialog");
    // Only the form is renamed; its controls keep their layout names and are still found by them.
    EXPECT_NE(again->FindComponent(u"pOk"), nullptr);
}

TEST_F(TFormTest, BrokenLayoutsAreReportedWithTheirLine) {
    std::vector<String> reports;
    set_layout_reporter([&reports](const String& text) { reports.push_back(text); });
    auto* form = create_form<TSampleForm>(nullptr);
    struct TCase {
        const char* text;
        const char16_t* part;
    } cases[] = {
        {"object a: TSampleForm\n  Caption = 'x\nend\n", u"line 2: unterminated text"},
        {"object a: TSampleForm\n  object b: TNoSuchThing\n  end\nend\n", u"unknown class TNoSuchThing"},
        {"object a: TSampleForm\n  Colour = clRed\nend\n", u"unknown property Colour"},
        {"object a: TSampleForm\n  OnShow = NoSuchHandler\nend\n", u"no handler NoSuchHandler"},
        {"object a: TSampleForm\n", u"property, object or end expected"},
    };
    for (const TCase& c : cases) {
        // Cleared for each case, so that the count below proves one report for each failed read.
        // The same form serves all the cases, so a failed read must leave it able to read again.
        reports.clear();
        EXPECT_FALSE(form->ReadLayoutText(c.text, u"case"));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(c.part), String::npos) << to_utf8(reports[0]);
    }
    set_layout_reporter(nullptr);
}

// Two calls of Show with a Hide between them count as 2. Minimizing and restoring must leave it at
// 2, and the loop is turned after each so that a wrongly fired OnShow would have arrived.
TEST_F(TFormTest, OnShowFiresOnEveryShowButNotOnARestore) {
    auto* form = create_form<TSampleForm>(nullptr);
    form->OnShow = [form](TObject*) { ++static_cast<TSampleForm*>(form)->shows; };
    form->Show();
    form->Hide();
    form->Show();
    Application->ProcessMessages();
    EXPECT_EQ(static_cast<TSampleForm*>(form)->shows, 2);
    minimize_window(form);
    Application->ProcessMessages();
    restore_window(form);
    Application->ProcessMessages();
    EXPECT_EQ(static_cast<TSampleForm*>(form)->shows, 2);
}

TEST_F(TFormTest, TheCloseBoxOfAModalRunGivesCancel) {
    auto* form = create_form<TSampleForm>(nullptr);
    // The step sets no modal result, so the mrCancel below comes from the closing itself.
    after_start(form, [form] { press_close_box(form); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(TFormTest, OtherWindowsAreDisabledDuringAModalRun) {
    auto* main = create_form<TSampleForm>(nullptr);
    main->Show();
    auto* dialog = create_form<TSampleForm>(nullptr);
    // Both flags start at the opposite of what is expected, so the test fails if the step never
    // runs.
    bool main_enabled_inside = true;
    bool dialog_enabled_inside = false;
    after_start(dialog, [&] {
        main_enabled_inside = window_enabled(main->Handle());
        dialog_enabled_inside = window_enabled(dialog->Handle());
        dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(main_enabled_inside);
    EXPECT_TRUE(dialog_enabled_inside);
    // The run must give back what it took: the main window accepts input again, and the form's own
    // Enabled property reads true as well.
    EXPECT_TRUE(window_enabled(main->Handle()));
    EXPECT_TRUE(main->Enabled());
}

TEST_F(TFormTest, AFormFreedInsideItsOwnModalLoopGoesWhenTheLoopHasEnded) {
    auto* form = create_form<TSampleForm>(nullptr);
    int destroyed = 0;
    form->OnDestroy = [&destroyed](TObject*) { ++destroyed; };
    // Taken while the form is alive. Afterwards the pointer alone would prove nothing, since a new
    // object can be given the same address; address and serial together tell them apart.
    const std::uint64_t serial = form->Serial();
    after_start(form, [form] { form->Free(); });
    form->ShowModal();
    // Still there for the caller of ShowModal; gone at the next turn of the loop.
    EXPECT_TRUE(object_alive(form, serial));
    EXPECT_EQ(destroyed, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(object_alive(form, serial));
    EXPECT_EQ(destroyed, 1);
}

TEST_F(TFormTest, OnDestroyRunsBeforeTheDestructorAndSeesTheControls) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetText(u"kept");
    String seen;
    // Reads the text from the control itself, so the edit must still exist when the handler runs.
    // The result is checked right after Free with no turn of the loop: outside a modal run the
    // form goes at once.
    form->OnDestroy = [edit, &seen](TObject*) { seen = edit->Text(); };
    form->Free();
    EXPECT_EQ(seen, u"kept");
}

TEST_F(TFormTest, ScrollRangesAndClientSizeAreTheFormsOwn) {
    auto* form = create_form<TSampleForm>(nullptr);
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    form->VertScrollBar()->SetRange(800);
    form->VertScrollBar()->SetIncrement(20);
    EXPECT_EQ(form->VertScrollBar()->Range(), 800);
    form->Show();
    Application->ProcessMessages();
    // With a range of 800 and a client height of 200 there are 600 to scroll, so 100 lies within
    // the limits and must come back unchanged.
    form->VertScrollBar()->SetPosition(100);
    EXPECT_EQ(form->VertScrollBar()->Position(), 100);
}

// Where the toolkit draws the frames, its title bar shows the caption only beside its
// buttons: a window is never narrower than its caption needs there, whether the caption or
// the width comes first. Elsewhere the window keeps the width it is given.
TEST_F(TFormTest, AWindowIsWideEnoughForItsCaptionWhereTheToolkitDrawsTheFrame) {
    const String caption = u"User Authorization:";
    for (const bool toolkit_frames : {false, true}) {
        SCOPED_TRACE(toolkit_frames ? "the toolkit's frames" : "the window system's frames");
        // Must stand before the width is asked for and the form is made, as both depend on who
        // draws the frame. It lasts for one turn of the loop, which is why another is made after
        // it.
        TScopedToolkitFrames frames(toolkit_frames);
        const int room = title_bar_width(caption);
        // Makes sure that the caption really needs more than the 100 set below; otherwise the
        // checks with the toolkit's frames would pass without any lower limit at work.
        EXPECT_EQ(room > 100, toolkit_frames) << room;
        auto* form = create_form<TSampleForm>(nullptr);
        form->SetClientWidth(100);
        // The caption comes after the width here, so it must widen a window already set to 100.
        // The next steps take the other order and try to narrow it, through SetClientWidth and
        // through SetBounds.
        form->SetCaption(caption);
        EXPECT_EQ(form->ClientWidth(), std::max(100, room));
        form->SetClientWidth(80);
        EXPECT_EQ(form->ClientWidth(), std::max(80, room));
        form->SetBounds(0, 0, 90, 50);
        EXPECT_EQ(form->ClientWidth(), std::max(90, room));
        form->SetClientWidth(room + 40);
        EXPECT_EQ(form->ClientWidth(), room + 40) << "a wider window stays as wide";
        destroy_object(form);
    }
    TScopedToolkitFrames frames(true);
    EXPECT_GT(title_bar_width(u"User Authorization: and more"), title_bar_width(caption));
    // Without a caption there is nothing to make room for, so no least width applies.
    EXPECT_EQ(title_bar_width(u""), 0);
}

// A layout sets each scroll bar's own properties and leaves the other bar as it was.
TEST_F(TFormTest, LayoutScrollBarPropertiesGoToTheirOwnBar) {
    // These two build the values that the layout reader would pass on: a number, or a bare word
    // such as True.
    auto number = [](long long n) { return TLayoutValue{TLayoutValue::Number, n, {}, {}}; };
    auto ident = [](const char16_t* t) { return TLayoutValue{TLayoutValue::Ident, 0, t, {}}; };
    for (const bool horizontal : {true, false}) {
        auto* form = create_form<TSampleForm>(nullptr);
        const String prefix = horizontal ? u"HorzScrollBar." : u"VertScrollBar.";
        EXPECT_TRUE(form->SetLayoutProperty(prefix + u"Range", number(640)));
        EXPECT_TRUE(form->SetLayoutProperty(prefix + u"Increment", number(12)));
        EXPECT_TRUE(form->SetLayoutProperty(prefix + u"Tracking", ident(u"True")));
        EXPECT_TRUE(form->SetLayoutProperty(prefix + u"Visible", ident(u"False")));
        // A range that is not a number is not the bar's.
        EXPECT_FALSE(form->SetLayoutProperty(prefix + u"Range", ident(u"wide")));
        TControlScrollBar* set = horizontal ? form->HorzScrollBar() : form->VertScrollBar();
        TControlScrollBar* other = horizontal ? form->VertScrollBar() : form->HorzScrollBar();
        // Still 640, so the refused word "wide" did not overwrite the range set before it.
        EXPECT_EQ(set->Range(), 640);
        EXPECT_EQ(set->Increment(), 12);
        EXPECT_TRUE(set->Tracking());
        EXPECT_FALSE(set->Visible());
        // The values of a bar that was never set: 0, 8, False and True. Each differs from the
        // value given to the first bar, so a property sent to the wrong bar would show here.
        EXPECT_EQ(other->Range(), 0);
        EXPECT_EQ(other->Increment(), 8);
        EXPECT_FALSE(other->Tracking());
        EXPECT_TRUE(other->Visible());
        form->Free();
    }
}

TEST_F(TFormTest, ABoxAskedForDuringAPaintWaitsUntilThePaintIsOver) {
    auto* form = create_form<TSampleForm>(nullptr);
    int answered_in_paint = -1;
    bool asked = false;
    // Paints can come again and again, but only one answer is prepared, so just the first paint
    // asks. The flag is set before the call so that a paint during it would not ask for a second
    // box.
    form->OnPaint = [&](TObject*) {
        if (asked)
            return;
        asked = true;
        answered_in_paint = message_box(form->Handle(), u"Painted", u"Box", 0);
    };
    String seen;
    // Arranged before the form is shown, since the first paint may already ask for the box and
    // nobody is there to press its button.
    answer_next_box(1, &seen);
    form->Show();
    form->Invalidate();
    ASSERT_TRUE(wait_until([&asked] { return asked; }, 20000));
    // No longer -1: message_box returned inside the paint handler with 1, without waiting for the
    // box to be seen.
    EXPECT_EQ(answered_in_paint, 1);
    // The box comes at a later turn of the loop, outside the paint.
    EXPECT_TRUE(wait_until([&seen] { return !seen.empty(); }, 20000));
    EXPECT_EQ(seen, u"Painted");
}

TEST_F(TFormTest, KeyPreviewSeesKeysFirstWithVirtualKeyCodes) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    std::vector<WORD> form_keys;
    std::vector<WORD> edit_keys;
    form->SetKeyPreview(true);
    // The key comes by reference, and setting it to 0 ends its way: Ctrl+V is recorded by the form
    // and goes no further, while the other keys pass on to the edit.
    form->OnKeyDown = [&form_keys](TObject*, WORD& key, TShiftState shift) {
        form_keys.push_back(key);
        if (key == 'V' && (shift & ssCtrl))
            key = 0; // swallowed: the edit never sees it
    };
    edit->OnKeyDown = [&edit_keys](TObject*, WORD& key, TShiftState) { edit_keys.push_back(key); };
    form->Show();
    edit->SetFocus();
    Application->ProcessMessages();
    press_key(edit, VK_INSERT, ssShift);
    press_key(edit, 'V', ssCtrl);
    press_key(edit, VK_CONTROL);
    // 45 is Insert, 86 is 'V' and 0x11 is the Ctrl key pressed by itself. The edit's list lacks
    // only the 86.
    EXPECT_EQ(form_keys, (std::vector<WORD>{45, 86, 0x11}));
    EXPECT_EQ(edit_keys, (std::vector<WORD>{45, 0x11}));
}

TEST_F(TFormTest, FormsJoinTheWindowDirectoryWithClassAndCaption) {
    // Writes each call into a list kept outside it, because the recorder itself is handed over
    // below and the test can no longer reach it. A retitle or leave is marked by that word in
    // place of the class name.
    struct TRecorder : TWindowDirectory {
        std::vector<std::pair<String, String>>* joined;
        void join(HWND, const String& c, const String& t) override { joined->emplace_back(c, t); }
        void retitle(HWND, const String& t) override { joined->emplace_back(u"retitle", t); }
        void leave(HWND) override { joined->emplace_back(u"leave", u""); }
    };
    std::vector<std::pair<String, String>> seen;
    auto recorder = std::make_unique<TRecorder>();
    recorder->joined = &seen;
    // Installed before the form is made, so that its joining is recorded.
    set_window_directory(std::move(recorder));
    auto* form = create_form<TSampleForm>(nullptr);
    form->SetCaption(u"Zelvane");
    EXPECT_EQ(find_form_window(u"TSampleForm", u"Zelvane"), form->Handle());
    EXPECT_EQ(find_form_window(u"TZVMainForm", u""), nullptr);
    destroy_object(form);
    // Taken out after the form is destroyed, so that the leave is still recorded, and before
    // `seen`, which the recorder points to, goes out of scope.
    set_window_directory(nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, u"TSampleForm");
    EXPECT_EQ(seen[1], (std::pair<String, String>{u"retitle", u"Zelvane"}));
    EXPECT_EQ(seen[2].first, u"leave");
}

// A dialog stands over the nearest of its owners that is shown; the main form and a form
// whose owners are all hidden stand over nothing.
TEST_F(TFormTest, AFormStandsOverItsNearestShownOwner) {
    // The owners form a chain, dialog to hidden to main, and the search goes up it from the
    // dialog. Showing main and then hidden moves the answer from none to main to hidden.
    auto* main = create_form<TSampleForm>(nullptr);
    auto* hidden = create_form<TSampleForm>(main);
    auto* dialog = create_form<TSampleForm>(hidden);
    auto* lone = create_form<TSampleForm>(nullptr);
    EXPECT_EQ(owner_window_form(dialog), nullptr) << "no owner shown yet";
    main->Show();
    EXPECT_EQ(owner_window_form(dialog), main) << "past the hidden owner";
    hidden->Show();
    EXPECT_EQ(owner_window_form(dialog), hidden);
    EXPECT_EQ(owner_window_form(lone), nullptr);
    Application->SetMainForm(main);
    auto* box = create_form<TSampleForm>(Application);
    EXPECT_EQ(owner_window_form(main), nullptr) << "the main form stands alone";
    EXPECT_EQ(owner_window_form(box), nullptr) << "owned by the application";
    // Cleared while the form still exists, so that the application is not left with a main form
    // that is gone.
    Application->SetMainForm(nullptr);
    destroy_object(box);
    destroy_object(lone);
    // Takes the hidden form and the dialog with it, as it owns the one and through it the other;
    // they must not be destroyed separately after this.
    destroy_object(main);
}

} // namespace

/*
 * Builds controls on a sample form and checks that their properties, handlers and drawn widgets
 * agree. Most tests set a property from the program and read back what follows from it; a few show
 * the form and send input or look at the Qt widget behind the control. The pixel sizes expected
 * here rest on fixed text metrics of 7 pixels a character and 15 a line. Controls are created with
 * the form as owner, and a parent is set separately where they have to stand on it.
 */
#include "tests/platform/vcl/vcl_fixture.h"

#include <functional>

#include <QAction>
#include <QImage>
#include <QMenuBar>

#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tcanvas.h"
#include "platform/vcl/tcontainers.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/tprogressbar.h"
#include "platform/vcl/vcl_testing.h"

namespace {

using TControlsTest = TVclTest;

TEST(TColorTest, ColoursAreBlueGreenRedAndSystemColoursArePaletteEntries) {
    // Red sits in the lowest byte: 0x11 red, 0x22 green and 0x33 blue give 0x00332211. A system
    // colour has 0xFF in the top byte and its palette index in the lowest, 5 for clWindow and 15
    // for clBtnFace.
    EXPECT_EQ(rgb_color(0x11, 0x22, 0x33), 0x00332211u);
    EXPECT_EQ(clRed, 0x000000FFu);
    EXPECT_EQ(clWindow, 0xFF000005u);
    EXPECT_EQ(clBtnFace, 0xFF00000Fu);
    TColor c = 0;
    EXPECT_TRUE(color_from_name(u"clWindow", c));
    EXPECT_EQ(c, clWindow);
    EXPECT_FALSE(color_from_name(u"clNoSuch", c));
}

TEST(TFontTest, SizeHeightAndPixelsPerInchStayConsistent) {
    TFont font;
    font.SetPixelsPerInch(96);
    // A negative height is the character height in pixels, and a point is 1/72 inch: 16 * 72 / 96
    // = 12 points. The other way round, 9 points give 9 * 96 / 72 = 12 pixels, kept as -12.
    font.SetHeight(-16);
    EXPECT_EQ(font.Size(), 12);
    font.SetSize(9);
    EXPECT_EQ(font.Height(), -12);
    // The height stays at -12 and the size is worked out anew: 12 * 72 / 120 = 7.2, so 7. Setting
    // 9 points afterwards gives 9 * 120 / 72 = 15 pixels.
    font.SetPixelsPerInch(120);
    EXPECT_EQ(font.Size(), 7); // the same pixels are fewer points at a finer resolution
    font.SetSize(9);
    EXPECT_EQ(font.Height(), -15);
    TFont copy;
    copy.Assign(font);
    EXPECT_EQ(copy.Height(), -15);
    EXPECT_EQ(copy.PixelsPerInch(), 120);
    // The product is divided with rounding to the nearest: -1152 / 115 is about -10.02 and gives
    // -10, while 5 / 2 = 2.5 goes up to 3.
    EXPECT_EQ(mul_div(-12, 96, 115), -10);
    EXPECT_EQ(mul_div(5, 1, 2), 3);
}

TEST_F(TControlsTest, LabelsResolveAcceleratorsOnlyWhenAskedTo) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* label = new TLabel(form);
    label->SetParent(form);
    // A doubled ampersand stands for one real character, and a single one only marks the letter
    // after it.
    label->SetCaption(u"Save && &Quit");
    EXPECT_EQ(label->DisplayText(), u"Save & Quit");
    label->SetShowAccelChar(false);
    EXPECT_EQ(label->DisplayText(), u"Save && &Quit");
    // Read from the left: the first two become one "&", the third marks the "a" and goes, and the
    // last has no letter to mark and goes too.
    EXPECT_EQ(strip_accelerators(u"&&&a&"), u"&a");
}

TEST_F(TControlsTest, ARightJustifiedAutoSizedLabelKeepsItsRightEdge) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetAlignment(TAlignment::taRightJustify);
    // The right edge is 100 + 40 = 140 and must stay there. Four characters shrink the label to 28
    // and move Left to 112; ten widen it to 70 and move Left to 70.
    label->SetBounds(100, 10, 40, 15);
    label->SetCaption(u"abcd");
    EXPECT_EQ(label->Width(), 28); // 4 characters of 7
    EXPECT_EQ(label->Left() + label->Width(), 140);
    label->SetCaption(u"abcdefghij");
    EXPECT_EQ(label->Width(), 70);
    EXPECT_EQ(label->Left() + label->Width(), 140);

    auto* left = new TLabel(form);
    left->SetParent(form);
    left->SetBounds(100, 40, 40, 15);
    // The longest line sets the width, 5 * 7 = 35, and the two lines the height, 2 * 15 = 30.
    // Without right alignment the left edge is the one that stays.
    left->SetCaption(u"two\nlines");
    EXPECT_EQ(left->Left(), 100);
    EXPECT_EQ(left->Width(), 35);
    EXPECT_EQ(left->Height(), 30);
}

TEST_F(TControlsTest, MemoLinesJoinWithCrLfAndNoTrailingBreak) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->Lines()->Add(u"first");
    memo->Lines()->Add(u"second");
    EXPECT_EQ(memo->Lines()->Text(), u"first\r\nsecond");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    // Both kinds of break split lines. The last one only ends "c" and opens no fourth line, and
    // reading the text back joins the lines with CR LF whatever was put in.
    memo->SetText(u"a\r\nb\nc\r\n");
    EXPECT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Strings(2), u"c");
    EXPECT_EQ(memo->Lines()->Text(), u"a\r\nb\r\nc");
    memo->Lines()->Clear();
    EXPECT_EQ(memo->Lines()->Text(), u"");
}

TEST_F(TControlsTest, EditsFireOnChangeForProgramChangesAndKeepModifiedForTyping) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    int changes = 0;
    edit->OnChange = [&changes](TObject*) { ++changes; };
    edit->SetText(u"abc");
    EXPECT_EQ(changes, 1);
    // OnChange reports every change of the text here, but Modified stays false until the user
    // types.
    EXPECT_FALSE(edit->Modified());
    form->Show();
    edit->SetFocus();
    Application->ProcessMessages();
    // The caret is moved to the end first, so that the typed letter is appended and gives "abcd".
    press_key(edit, VK_END);
    press_key(edit, 'D');
    EXPECT_EQ(edit->Text(), u"abcd");
    EXPECT_TRUE(edit->Modified());
    // The password character changes what is shown; Text still returns what was entered.
    edit->SetPasswordChar(u'*');
    EXPECT_EQ(edit->Text(), u"abcd");
    edit->SetMaxLength(2);
    // The limit also cuts text set by the program: "xyz" becomes "xy".
    edit->SetText(u"xyz");
    EXPECT_EQ(edit->Text(), u"xy");
}

// A field that is disabled looks it, in the dialog's face and not as a white box that invites
// typing, and what is typed at it goes nowhere: not into it, not to its handlers, not to the
// field that has the keyboard.
TEST_F(TControlsTest, ADisabledFieldLooksDisabledAndTakesNoTyping) {
    struct TFieldCase {
        const char* what;
        std::function<TWinControl*(TForm*)> make;
    } const cases[] = {
        {"a line", [](TForm* f) { return static_cast<TWinControl*>(new TEdit(f)); }},
        {"a memo", [](TForm* f) { return static_cast<TWinControl*>(new TMemo(f)); }},
    };
    for (const TFieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* form = create_form<TSampleForm>(nullptr);
        // This field holds the keyboard focus throughout, so a key that leaks from the disabled
        // field would show up in its text.
        auto* key = new TEdit(form);
        key->SetParent(form);
        key->SetPasswordChar(u'*');
        TWinControl* field = c.make(form);
        field->SetParent(form);
        field->SetBounds(10, 40, 200, 60);
        int handled = 0;
        field->OnKeyDown = [&handled](TObject*, WORD&, TShiftState) { ++handled; };
        field->OnKeyPress = [&handled](TObject*, char16_t&) { ++handled; };
        form->Show();
        key->SetFocus();
        Application->ProcessMessages();
        // Renders the widget and takes the pixel at its centre. The field is empty and not
        // focused, so neither text nor a caret can cover the background there.
        const auto middle = [field] {
            const QImage image = widget_of(field)->grab().toImage();
            return image.pixelColor(image.width() / 2, image.height() / 2);
        };
        EXPECT_EQ(middle(), qcolor_of(clWindow));
        field->SetEnabled(false);
        EXPECT_EQ(middle(), qcolor_of(clBtnFace));
        EXPECT_NE(middle(), qcolor_of(clWindow));

        // Key and mouse handlers share one counter, so a single call of any of them while the
        // field is disabled fails the check.
        field->OnClick = [&handled](TObject*) { ++handled; };
        field->OnMouseDown = [&handled](TObject*, TMouseButton, TShiftState, int, int) { ++handled; };
        click_at(field);
        type_text(field, u"/home/mary/out");
        press_key(field, 'D');
        // Caption is read because the field is held as a TWinControl, whether it is a line or a
        // memo; both give their text through it.
        EXPECT_EQ(field->Caption(), u"");
        EXPECT_EQ(handled, 0);
        EXPECT_EQ(key->Text(), u"");
        // Enabled again, it is the white box it was and takes what is typed.
        field->SetEnabled(true);
        EXPECT_EQ(middle(), qcolor_of(clWindow));
        type_text(field, u"x");
        EXPECT_EQ(field->Caption(), u"x");
        // Each case starts on a new form, and this one goes while the counter its handlers refer
        // to still exists.
        destroy_object(form);
    }
}

TEST_F(TControlsTest, ComboAndListItemsAreFoundIgnoringCase) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetStyle(csDropDownList);
    combo->Items()->BeginUpdate();
    combo->Items()->Add(u"Alpha");
    combo->Items()->Add(u"Beta");
    combo->Items()->EndUpdate();
    EXPECT_EQ(combo->Items()->IndexOf(u"beta"), 1);
    EXPECT_EQ(combo->Items()->IndexOf(u"gamma"), -1);
    // Adding items selects none of them; -1 means no selection, as it means "not found" for
    // IndexOf.
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), u"Beta");
    combo->SetDropDownCount(12);
    EXPECT_EQ(combo->DropDownCount(), 12);

    auto* checks = new TCheckListBox(form);
    checks->SetParent(form);
    checks->Items()->Add(u"one");
    checks->Items()->Add(u"two");
    checks->SetChecked(1, true);
    EXPECT_FALSE(checks->Checked(0));
    EXPECT_TRUE(checks->Checked(1));
    // The list has two items, so index 5 is out of range and raises an Exception instead of
    // returning an empty string.
    EXPECT_THROW(checks->Items()->Strings(5), Exception);
}

TEST_F(TControlsTest, AButtonsModalResultEndsTheRunBeforeItsHandler) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetModalResult(mrYes);
    TModalResult seen = mrNone;
    // The handler reads the form's result while it runs. It finds mrYes, so the button passes its
    // result to the form before it calls OnClick.
    button->OnClick = [form, &seen](TObject*) { seen = form->ModalResult(); };
    button->Click();
    EXPECT_EQ(seen, mrYes);
}

TEST_F(TControlsTest, PageControlsHoldTheirPagesInOrder) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* pages = new TPageControl(form);
    pages->SetParent(form);
    auto* first = new TTabSheet(form);
    first->SetCaption(u"First");
    // The form owns the sheet, but this call is what adds it to the control's pages and makes the
    // control its parent. Pages keep the order in which they were added.
    first->SetPageControl(pages);
    auto* second = new TTabSheet(form);
    second->SetCaption(u"Second");
    second->SetPageControl(pages);
    ASSERT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->Pages(1), second);
    pages->SetActivePage(second);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_EQ(second->Parent(), pages);
    // A destroyed sheet takes itself out of the page list, so the control keeps no pointer to it.
    destroy_object(first);
    EXPECT_EQ(pages->PageCount(), 1);
}

TEST_F(TControlsTest, MenuItemsBelongToTheFormAndClickThroughTheirHandler) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption(u"&File");
    auto* quit = new TMenuItem(form);
    quit->SetCaption(u"E&xit");
    quit->SetShortCut(text_to_short_cut(u"Ctrl+Q"));
    int clicks = 0;
    quit->OnClick = [&clicks](TObject*) { ++clicks; };
    file->Add(quit);
    menu->Items()->Add(file);
    form->SetMenu(menu);
    // A shortcut is the key code with the modifier bits added, so Ctrl+Q is 'Q' with scCtrl set.
    EXPECT_EQ(quit->ShortCut(), scCtrl | 'Q');
    EXPECT_EQ(file->Count(), 1);
    EXPECT_EQ(quit->ClassName(), u"TMenuItem");
    quit->Click();
    quit->SetEnabled(false);
    // Click on a disabled item does nothing even when the program calls it, so the count stays at
    // 1.
    quit->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(TControlsTest, AMenuOfTheBarHiddenAfterTheBarIsBuiltLeavesIt) {
    auto* form = create_form<TSampleForm>(nullptr);
    auto* menu = new TMainMenu(form);
    auto* file = new TMenuItem(form);
    file->SetCaption(u"&File");
    auto* help = new TMenuItem(form);
    help->SetCaption(u"&Help");
    for (TMenuItem* top : {file, help}) {
        // Each title gets an entry below it, so that it stands in the bar as a menu and not as a
        // bare command.
        top->Add(new TMenuItem(form));
        menu->Items()->Add(top);
    }
    form->SetMenu(menu);
    auto* bar = widget_of(form)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // A hidden menu may keep its action in the bar, so only visible actions count as shown titles.
    const auto shown_titles = [bar] {
        std::vector<QString> titles;
        for (QAction* a : bar->actions())
            if (a->isVisible())
                titles.push_back(a->text());
        return titles;
    };
    EXPECT_EQ(shown_titles(), (std::vector<QString>{"&File", "&Help"}));
    // The bar exists already, so the change has to reach the built widget. Showing the menu again
    // must bring its title back, which the next check relies on by hiding the other one.
    file->SetVisible(false);
    EXPECT_EQ(shown_titles(), std::vector<QString>{"&Help"});
    file->SetVisible(true);
    help->SetVisible(false);
    EXPECT_EQ(shown_titles(), std::vector<QString>{"&File"});
}

TEST_F(TControlsTest, CanvasMeasuresThroughTheMetricsInForce) {
    auto* form = create_form<TSampleForm>(nullptr);
    // Measuring works without a paint: 3 * 7 = 21 wide and one line of 15 high. Drawing needs one,
    // and TextOut outside it must return quietly.
    EXPECT_EQ(form->Canvas()->TextExtent(u"abc"), (TSize{21, 15}));
    EXPECT_FALSE(form->Canvas()->CanDraw());
    form->Canvas()->TextOut(0, 0, u"nothing happens outside a paint");
}

TEST_F(TControlsTest, ScreenMonitorsCanBeFixedForTests) {
    // Each monitor is given its index, its full area and its work area. The first loses 40 pixels
    // at the bottom, and the second begins at 1920, where the first ends.
    Screen->SetTestMonitors({TMonitor(0, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}),
                             TMonitor(1, {1920, 0, 3200, 1024}, {1920, 0, 3200, 1024})});
    EXPECT_EQ(Screen->MonitorCount(), 2);
    EXPECT_EQ(Screen->Monitors(1).Left(), 1920);
    // The screen's width is that of the primary monitor, not the 3200 that both cover together.
    EXPECT_EQ(Screen->Width(), 1920);
    EXPECT_EQ(Screen->WorkAreaRect().Bottom, 1040);
    // A centred form is placed in the work area of the primary monitor.
    auto* form = create_form<TSampleForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    form->SetPosition(poScreenCenter);
    form->Show();
    // Centring gives (1920 - 400) / 2 = 760 and (1040 - 300) / 2 = 370. The work area's 1040 is
    // used for the height, where the full 1080 would give 390.
    EXPECT_EQ(form->Left(), (1920 - 400) / 2);
    EXPECT_EQ(form->Top(), (1040 - 300) / 2);
}

TEST_F(TControlsTest, MouseAndClipboardKeepWhatWasSet) {
    Mouse->SetCursorPos({321, 123});
    EXPECT_EQ(Mouse->CursorPos(), (TPoint{321, 123}));
    Clipboard()->SetAsText(u"key text");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(Clipboard()->AsText(), u"key text");
    Clipboard()->Clear();
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
}

} // namespace

TEST_F(TControlsTest, AProgressBarHoldsItsPositionWithinItsRange) {
    auto* form = create_form<TSampleForm>(nullptr);
    // The bar is created from layout text and not in code, which also checks that its class name
    // and its properties can be read from there.
    ASSERT_TRUE(form->ReadLayoutText("inherited Sample: TSampleForm\n"
                                     "  object pBar: TProgressBar\n    Min = 10\n    Max = 50\n    Position = 20\n"
                                     "    Visible = False\n  end\nend\n",
                                     u"sample"));
    // The component is looked up by the name in the layout; the cast gives null if it is missing
    // or of another class.
    auto* bar = dynamic_cast<TProgressBar*>(form->FindComponent(u"pBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->ClassName(), u"TProgressBar");
    EXPECT_EQ(bar->Position(), 20);
    EXPECT_FALSE(bar->Visible());
    // Pairs of the position asked for and the one kept in the range 10 to 50: -5 is raised to 10,
    // 900 is lowered to 50, and both ends are allowed.
    const int positions[][2] = {{-5, 10}, {10, 10}, {35, 35}, {50, 50}, {900, 50}};
    for (const auto& p : positions) {
        bar->SetPosition(p[0]);
        EXPECT_EQ(bar->Position(), p[1]) << p[0];
    }
    // A range that shrinks below the position takes it along; Max never falls below Min.
    bar->SetMax(30);
    EXPECT_EQ(bar->Position(), 30);
    // 5 lies below Min, so Max stops at 10. The range is then the single value 10, and the
    // position drops from 30 to it.
    bar->SetMax(5);
    EXPECT_EQ(bar->Max(), 10);
    EXPECT_EQ(bar->Position(), 10);
}

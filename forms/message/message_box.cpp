/*
 * Shows a modal message with up to three buttons, sized to its text. The msg_box functions build a
 * TpMessageBox through run_box, which shows it, destroys it and gives the focus back. The
 * constructors only store texts and options; Create finds the controls, and FormShow fills and
 * arranges them. That arrangement depends on its order: text first, then button widths, then
 * button positions, and the window's own place last.
 */
#include "forms/message/message_box.h"

#include <algorithm>
#include <string_view>

#include "forms/base/handler_table.h"
#include "forms/controls/control_values.h"
#include "forms/metrics/text_measure.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/ui/program_hooks.h"
#include "foundation/ui/ui_service.h"
#include "platform/vcl/text_metrics.h"
#include "platform/vcl/tscreen.h"

namespace {

// Component names here must match the lookups in Create, and the OnClick names must match the rows
// in PublishHandlers. Buttons 1 and 3 share a row at 83 and button 2 stands below at 115, which
// the arithmetic in FormShow relies on.
const char kLayout[] = R"(inherited MessageBox: TpMessageBox
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Message box title:'
  ClientHeight = 141
  ClientWidth = 347
  Position = poDesigned
  PixelsPerInch = 96
  object pMessage: TLabel
    Left = 4
    Top = 7
    Width = 341
    Height = 73
    Alignment = taCenter
    AutoSize = False
    Caption = 'pMessage'
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    ShowAccelChar = False
    WordWrap = True
  end
  object pButton1: TButton
    Left = 55
    Top = 83
    Width = 82
    Height = 23
    Caption = 'Button1'
    TabOrder = 0
    OnClick = pButton1Click
  end
  object pButton2: TButton
    Left = 114
    Top = 115
    Width = 120
    Height = 23
    Caption = 'Button2'
    TabOrder = 1
    OnClick = pButton2Click
  end
  object pButton3: TButton
    Left = 213
    Top = 83
    Width = 81
    Height = 23
    Caption = 'Button3'
    TabOrder = 2
    OnClick = pButton3Click
  end
  object pHebrewText: TMemo
    Left = 254
    Top = 117
    Width = 325
    Height = 98
    ReadOnly = True
    TabStop = False
    Visible = False
  end
end
)";

// A count and not a flag, so that if one box is laid out while another still is, the end of the
// inner layout does not report the outer one as finished.
int laying_outN = 0;

// Counts for as long as it is in scope, so every way out of FormShow lowers the count again.
// Copying is barred because a copy would lower the count without having raised it.
struct TLayingOut {
    TLayingOut() { ++laying_outN; }
    ~TLayingOut() { --laying_outN; }
    TLayingOut(const TLayingOut&) = delete;
    TLayingOut& operator=(const TLayingOut&) = delete;
};

void copy_custom(TString& field, const char16_t* text) {
    // A null text becomes an empty one; for a button that means it is hidden.
    field = text ? text : u"";
    set_custom(field);
}

void copy_custom(TString& field, const char* text) {
    field = text ? text : "";
    set_custom(field);
}

// Guards against a null Str_ptr(), from which label_text_size could not validly build a
// string_view.
const char16_t* text_or_empty(const TString& s) { return s.Str_ptr() ? s.Str_ptr() : u""; }

// The label sets its lines a line spacing apart (leading, whole pixels), where text_size
// counts the bare font height: measured so, a long text's last line would be cut off.
TSize label_text_size(const TString& text, TCanvas* canvas) {
    TSize size = text_size(text_or_empty(text), canvas, 0);
    const std::u16string_view s = text_or_empty(text);
    // Two line breaks make three lines; at a spacing of 14 the height is then at least 42.
    const int lines = 1 + static_cast<int>(std::count(s.begin(), s.end(), u'\n'));
    size.cy = std::max(size.cy, lines * text_metrics().LineSpacing(*canvas->Font()));
    return size;
}

template <class Make> int run_box(Make make) {
    // The focus is noted before the box exists, because showing the box moves it.
    const HWND focus = ui().focus_window();
    TpMessageBox* box = make();
    const int result = box->ShowModal();
    destroy_object(box);
    if (focus)
        ui().set_focus(focus);
    return result;
}

} // namespace

bool message_box_laying_out() { return laying_outN > 0; }

// owner_form is null when the owner is not a TBaseForm, and AdjustButton takes that into account.
TpMessageBox::TpMessageBox(TComponent* owner, const char16_t* message, const char16_t* title, const char16_t* button1,
                           const char16_t* button2, const char16_t* button3, TAlignment alignment,
                           int default_button_id, bool beep, HWND corner)
    : TBaseForm(owner), text_alignment(alignment), default_button(default_button_id), beep_flag(beep),
      corner_window(corner), owner_form(dynamic_cast<TBaseForm*>(owner)) {
    copy_custom(message_text, message);
    copy_custom(title_text, title);
    copy_custom(button1_text, button1);
    copy_custom(button2_text, button2);
    copy_custom(button3_text, button3);
}

TpMessageBox::TpMessageBox(TComponent* owner, const char* message, const char* title, const char* button1,
                           const char* button2, const char* button3, TAlignment alignment, int default_button_id,
                           bool beep)
    : TBaseForm(owner), text_alignment(alignment), default_button(default_button_id), beep_flag(beep),
      owner_form(dynamic_cast<TBaseForm*>(owner)) {
    copy_custom(message_text, message);
    copy_custom(title_text, title);
    copy_custom(button1_text, button1);
    copy_custom(button2_text, button2);
    copy_custom(button3_text, button3);
}

void TpMessageBox::PublishHandlers() {
    TBaseForm::PublishHandlers();
    static const THandlerRow<TpMessageBox> rows[] = {
        {u"pButton1Click", &TpMessageBox::pButton1Click},
        {u"pButton2Click", &TpMessageBox::pButton2Click},
        {u"pButton3Click", &TpMessageBox::pButton3Click},
    };
    publish_handlers<TpMessageBox>(*this, rows);
}

void TpMessageBox::ReadLayouts() {
    ReadLayout(u"TBaseForm");
    // The layout text starts with "inherited", so the base form's layout has to be read before it.
    ReadLayoutText(kLayout, u"TpMessageBox");
}

void TpMessageBox::Create() {
    TBaseForm::Create();
    pMessage = dynamic_cast<TLabel*>(FindComponent(u"pMessage"));
    pButton1 = dynamic_cast<TButton*>(FindComponent(u"pButton1"));
    pButton2 = dynamic_cast<TButton*>(FindComponent(u"pButton2"));
    pButton3 = dynamic_cast<TButton*>(FindComponent(u"pButton3"));
    pHebrewText = dynamic_cast<TMemo*>(FindComponent(u"pHebrewText"));
    // Only a starting choice: AdjustButton moves it to the default button when there is one.
    SetActiveControl(pButton1);
}

void TpMessageBox::SetCustom() {
    for (TString* s : {&message_text, &title_text, &button1_text, &button2_text, &button3_text})
        set_custom(*s);
}

void TpMessageBox::place_message() {
    const bool hebrew = title_text.Contains(u"Hebrew");
    TCanvas* canvas = Canvas();
    // Measuring goes through the canvas, so it must carry the label's font. After a style change
    // the font has to be assigned again before the next measurement.
    canvas->Font()->Assign(*pMessage->Font());
    TSize size = label_text_size(message_text, canvas);
    // Text wider than the label loses its bold style to become narrower, and is then measured
    // afresh.
    if (!hebrew && size.cx > pMessage->Width()) {
        TFont* font = pMessage->Font();
        font->SetStyle(font->Style() & ~fsBold);
        canvas->Font()->Assign(*font);
        size = label_text_size(message_text, canvas);
    }
    // A text taller or wider than the screen allows scrolls in the memo instead.
    const int screen_w = Screen ? Screen->Width() : 1024;
    const int screen_h = Screen ? Screen->Height() : 768;
    const int frame_w = Width() - ClientWidth();
    // The room for the text is never less than the label's present size, even on a very small
    // screen.
    const int room_w = std::max(pMessage->Width(), screen_w - frame_w - 4 * OBJ_GAP);
    const int others_h = Height() - pMessage->Height();
    // Everything in the window's height except the label counts as taken. On a screen of 768, with
    // a task bar of 30 and 100 for the rest, the text may use 638.
    const int room_h = std::max(pMessage->Height(), screen_h - TASK_BAR_HEIGHT - others_h);
    const bool scrolls = hebrew || size.cy > room_h || size.cx > room_w;
    const int text_w = std::min(size.cx, room_w);
    const int text_h = std::min(size.cy, room_h);
    // The text's room fits the text: a taller text pushes the buttons down, a shorter one
    // brings them up, so no empty band stands between the text and the buttons.
    if (!scrolls && text_h != pMessage->Height()) {
        // Negative for a short text: a label of 73 and a text of 28 give -45, so window, buttons
        // and label all give up 45 pixels.
        const int d = text_h - pMessage->Height();
        SetHeight(Height() + d);
        for (TButton* b : {pButton1, pButton2, pButton3})
            b->SetTop(b->Top() + d);
        pMessage->SetHeight(pMessage->Height() + d);
    }
    if (hebrew) {
        pMessage->Hide();
        // In this case the memo keeps its layout size and the window its width; the text is not
        // fitted.
        pHebrewText->SetBounds(5, 5, pHebrewText->Width(), pHebrewText->Height());
        pHebrewText->Show();
        ::set_item(pHebrewText, text_or_empty(message_text), u"TpMessageBox");
        return;
    }
    SetWidth(text_w + 4 * OBJ_GAP);
    pMessage->SetWidth(text_w + OBJ_GAP);
    if (scrolls) {
        pMessage->Hide();
        // The memo takes over the label's rectangle, so the label's width must already have been
        // set above.
        pHebrewText->SetBounds(pMessage->Left(), pMessage->Top(), pMessage->Width(), pMessage->Height());
        pHebrewText->SetScrollBars(ssVertical);
        pHebrewText->Show();
        ::set_item(pHebrewText, text_or_empty(message_text), u"TpMessageBox");
        return;
    }
    pMessage->SetAlignment(text_alignment);
    pMessage->SetCaption(text_or_empty(message_text));
}

void TpMessageBox::FormShow(TObject* sender) {
    const TLayingOut guard;
    TBaseForm::FormShow(sender);
    SetCaption(text_or_empty(title_text));
    // Without a second button its row is cut off. This precedes place_message, which counts all
    // height outside the label as unavailable to the text.
    if (button2_text.IsEmpty())
        SetClientHeight(pButton2->Top());
    // A box in the corner is left-aligned whatever alignment the caller asked for.
    if (corner_window)
        text_alignment = TAlignment::taLeftJustify;
    place_message();
    // The numbers 3, 4 and 5 are the ids that default_button is compared with; 0 stands for no
    // default button.
    AdjustButton(pButton1, button1_text, 3);
    AdjustButton(pButton2, button2_text, 4);
    AdjustButton(pButton3, button3_text, 5);
    match_row_widths();
    if (default_button != 0) {
        // Turns the row into a column by lifting button 1 one row. From the layout positions that
        // is 83 + 83 - 115 = 51, so the order downwards is button 1, button 3, button 2.
        // place_message shifts all three equally, so the distance still holds.
        pButton1->SetTop(pButton1->Top() + pButton3->Top() - pButton2->Top());
        for (TButton* b : {pButton1, pButton2, pButton3})
            b->SetLeft((Width() - b->Width()) / 2);
    }
    keep_buttons_below_text();
    // The steps above may change the window's size, so its position is worked out only now. With a
    // corner window the box goes to the bottom right above the task bar, otherwise to the middle
    // of the screen.
    const int screen_w = Screen ? Screen->Width() : 1024;
    const int screen_h = Screen ? Screen->Height() : 768;
    if (!corner_window)
        SetBounds((screen_w - Width()) / 2, (screen_h - Height()) / 2, Width(), Height());
    else
        SetBounds(screen_w - Width(), screen_h - Height() - TASK_BAR_HEIGHT, Width(), Height());
    if (beep_flag)
        beep(0x10);
}

// Stacked buttons start above the design rows: the whole set moves down below the text.
void TpMessageBox::keep_buttons_below_text() {
    // place_message leaves either the label or the memo showing, and the buttons must clear
    // whichever it is.
    const TControl* text = pMessage->Visible() ? static_cast<TControl*>(pMessage) : pHebrewText;
    // A start value larger than any real position, so the first visible button replaces it. A
    // bottom still at 0 afterwards means that no button is visible.
    int top = 1 << 30;
    int bottom = 0;
    for (TButton* b : {pButton1, pButton2, pButton3})
        if (b->Visible()) {
            top = std::min(top, b->Top());
            bottom = std::max(bottom, b->Top() + b->Height());
        }
    if (bottom == 0)
        return;
    // For example, a text at 7 with height 73 and a gap of 5 ends at 85; a column starting at 51
    // then moves down by 34. Zero or less means the buttons are already clear of the text.
    const int d = text->Top() + text->Height() + OBJ_GAP - top;
    if (d <= 0)
        return;
    // Hidden buttons move too, which keeps the distances between all three unchanged.
    for (TButton* b : {pButton1, pButton2, pButton3})
        b->SetTop(b->Top() + d);
    if (bottom + d + OBJ_GAP > ClientHeight())
        SetClientHeight(bottom + d + OBJ_GAP);
}

// The two buttons of the first row are one size, the wider caption's, centred on the two
// halves of the box; the box widens when they need it, and the button under them stays in
// its middle.
void TpMessageBox::match_row_widths() {
    // With a default button the buttons stand in a column instead.
    if (default_button != 0 || !pButton1->Visible() || !pButton3->Visible())
        return;
    const int w = std::max(pButton1->Width(), pButton3->Width());
    if (ClientWidth() < 2 * w + 4 * OBJ_GAP)
        SetClientWidth(2 * w + 4 * OBJ_GAP);
    // Read again because the box may just have been widened. With cw = 400 and w = 80 the buttons
    // start at 60 and 260, so their centres lie at 100 and 300; the max and min keep a gap to the
    // edges.
    const int cw = ClientWidth();
    pButton1->SetBounds(std::max(OBJ_GAP, cw / 4 - w / 2), pButton1->Top(), w, pButton1->Height());
    pButton3->SetBounds(std::min(cw - OBJ_GAP - w, cw * 3 / 4 - w / 2), pButton3->Top(), w, pButton3->Height());
    if (pButton2->Visible())
        pButton2->SetLeft((cw - pButton2->Width()) / 2);
}

void TpMessageBox::AdjustButton(TButton* button, const TString& text, int id) {
    if (text.IsEmpty()) {
        button->Hide();
        return;
    }
    if (owner_form && !global_DCP) {
        debug_msg(u"global_DCP=null in TpMessageBox", 1);
        return;
    }
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(*button->Font());
    if (default_button != 0) {
        if (id == default_button) {
            button->SetDefault(true);
            // First in the tab order, so the window gives it the focus when it appears.
            button->SetTabOrder(0);
            SetActiveControl(button);
        } else {
            button->Font()->SetStyle(button->Font()->Style() & ~fsBold);
        }
    }
    const TSize size = button_size(text.Str_ptr(), canvas);
    // The caption gets CHAR_W of padding on each side before scaling: a text of 40 with CHAR_W 8
    // at a scaling of 1.25 makes a button 70 wide.
    button->SetWidth(static_cast<int>(win_scalinG * static_cast<float>(size.cx + 2 * CHAR_W)));
    button->SetCaption(text.Str_ptr());
    const int w13 = pButton1->Width() + pButton3->Width();
    if (ClientWidth() < w13 + 4 * OBJ_GAP)
        SetClientWidth(w13 + 4 * OBJ_GAP);
    // The second button stands on a row of its own, so its width has no say in where the other two
    // go.
    if (id == 4) {
        button->SetLeft((ClientWidth() - button->Width()) / 2);
        return;
    }
    const int w1 = pButton1->Width();
    // Each button is centred on a share of the box in proportion to its width: with a client of
    // 400 and widths of 80 and 120, button 1's share is 160 and it starts at 40. Both are placed
    // on every call that gets here, because a change in either width moves the shares.
    // match_row_widths later evens them out when both are visible and no default is set.
    pButton1->SetLeft(std::max(OBJ_GAP, ClientWidth() * w1 / w13 / 2 - w1 / 2));
    const int w3 = pButton3->Width();
    int left3 = ClientWidth() - Width() * w3 / w13 / 2 - w3 / 2;
    if (left3 + w3 > ClientWidth() - OBJ_GAP)
        left3 = ClientWidth() - OBJ_GAP - w3;
    pButton3->SetLeft(left3);
}

int msg_box(TBaseForm* owner, const char16_t* message, const char16_t* title, const char16_t* button1,
            const char16_t* button2, const char16_t* button3, TAlignment alignment, int default_button, bool beep) {
    return msg_box(owner, nullptr, message, title, button1, button2, button3, alignment, default_button, beep);
}

int msg_box(TBaseForm* owner, HWND corner, const char16_t* message, const char16_t* title, const char16_t* button1,
            const char16_t* button2, const char16_t* button3, TAlignment alignment, int default_button, bool beep) {
    // Capturing by reference is sound because run_box calls the lambda before it returns, while
    // the arguments still exist.
    return run_box([&] {
        return create_form<TpMessageBox>(owner, message, title, button1, button2, button3, alignment, default_button,
                                         beep, corner);
    });
}

int msg_boxc(TBaseForm* owner, const char* message, const char* title, const char* button1, const char* button2,
             const char* button3, TAlignment alignment, int default_button, bool beep) {
    return run_box([&] {
        return create_form<TpMessageBox>(owner, message, title, button1, button2, button3, alignment, default_button,
                                         beep);
    });
}

// Returns string literals, so the result stays valid for the whole run and must not be freed. Ids
// 3 to 5 are the same numbers FormShow gives the three buttons.
const char16_t* button_name(int id) {
    switch (id) {
    case 0: return u"None";
    case 1: return u"OK";
    case 2: return u"Cancel";
    case 3: return u"BUTTON1";
    case 4: return u"BUTTON2";
    case 5: return u"BUTTON3";
    case 6: return u"Yes";
    case 7: return u"No";
    default: return u"ID ??";
    }
}

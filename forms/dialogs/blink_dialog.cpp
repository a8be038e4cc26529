/*
 * Flashes a message line, or one chosen control, a limited number of times. BlinkMsg and
 * BlinkControl set the count and start the timer; each TimeOut flips the target's visibility and
 * starts the timer again until the count is used up and everything is showing. The layout text,
 * the handler rows and the lookups in Create are tied together by name, so a renamed component or
 * handler must change in each place that uses it.
 */
#include "forms/dialogs/blink_dialog.h"

#include "forms/base/handler_table.h"
#include "forms/controls/control_values.h"
#include "forms/main/move_mouse.h"
#include "forms/metrics/text_measure.h"
#include "foundation/diag/messages.h"
#include "platform/vcl/resources.h"

namespace {

const char kLayout[] = R"(inherited BlinkMsgDialog: TBlinkMsgDialog
  BorderIcons = []
  BorderStyle = bsSingle
  ClientHeight = 325
  ClientWidth = 479
  HorzScrollBar.Visible = False
  VertScrollBar.Visible = False
  PixelsPerInch = 96
  object pMessage: TLabel
    Left = 22
    Top = 273
    Width = 447
    Height = 13
    Alignment = taCenter
    AutoSize = False
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    ShowAccelChar = False
    WordWrap = True
  end
  object pOk: TButton
    Left = 202
    Top = 301
    Width = 73
    Height = 20
    Caption = 'OK'
    Default = True
    TabOrder = 0
  end
  object pCancel: TButton
    Left = 371
    Top = 301
    Width = 73
    Height = 20
    Cancel = True
    Caption = 'Cancel'
    TabOrder = 1
    OnClick = pCancelClick
  end
  object pTimer: TTimer
    Enabled = False
    OnTimer = TimeOut
  end
end
)";

} // namespace

TBlinkMsgDialog::TBlinkMsgDialog(TComponent* owner) : TBaseForm(owner) {
    // A balloon of the owner would stand over the dialog.
    if (owner && owner->ClassName() != u"TApplication")
        if (auto* base = dynamic_cast<TBaseForm*>(owner))
            base->BalloonClicked(base);
}

void TBlinkMsgDialog::PublishHandlers() {
    TBaseForm::PublishHandlers();
    static const THandlerRow<TBlinkMsgDialog> rows[] = {
        {u"TimeOut", &TBlinkMsgDialog::TimeOut},
        {u"pCancelClick", &TBlinkMsgDialog::pCancelClick},
    };
    publish_handlers<TBlinkMsgDialog>(*this, rows);
}

void TBlinkMsgDialog::ReadLayouts() {
    ReadLayout(u"TBaseForm");
    ReadLayoutText(kLayout, u"TBlinkMsgDialog");
    // A derived dialog's own layout is read last, on top of the two base ones, and only if such a
    // resource exists.
    const String own = ClassName();
    if (own != u"TBlinkMsgDialog" && find_resource(u"forms/" + own + u".txt"))
        ReadLayout(own);
}

void TBlinkMsgDialog::Create() {
    TBaseForm::Create();
    // A component of another class leaves its pointer null. The methods below use pMessage and
    // pTimer without testing them, so a derived layout must keep both.
    pMessage = dynamic_cast<TLabel*>(FindComponent(u"pMessage"));
    pOk = dynamic_cast<TButton*>(FindComponent(u"pOk"));
    pCancel = dynamic_cast<TButton*>(FindComponent(u"pCancel"));
    pTimer = dynamic_cast<TTimer*>(FindComponent(u"pTimer"));
}

void TBlinkMsgDialog::FormShow(TObject* sender) {
    TBaseForm::FormShow(sender);
    pMessage->SetCaption(u"");
}

// blink_control is not cleared when its control is destroyed, so each use asks object_alive first
// and falls back to the message line.
TControl* TBlinkMsgDialog::blinking() const {
    return blink_control && object_alive(blink_control) ? blink_control : pMessage;
}

void TBlinkMsgDialog::StartTimer() {
    // The message line's own state sets the pace: 250 ms while it shows, 150 ms while it is
    // hidden.
    pTimer->SetInterval(pMessage->Visible() ? 250 : 150);
    pTimer->SetEnabled(true);
    pTimer->Restart();
}

void TBlinkMsgDialog::BlinkMsg(const char16_t* text) {
    if (!text || !text[0]) {
        pMessage->SetCaption(u"");
        return;
    }
    TCanvas* canvas = Canvas();
    // The text is measured in the label's own font. Beyond nine tenths of the label width (402 for
    // a width of 447) bold is dropped to make it narrower.
    canvas->Font()->Assign(*pMessage->Font());
    if (text_size(text, canvas, 0).cx > pMessage->Width() * 9 / 10)
        pMessage->Font()->SetStyle(pMessage->Font()->Style() & ~fsBold);
    ::set_item(pMessage, text, u"BlinkMsg");
    pMessage->SetVisible(true);
    // With the message as target, 14 ticks flip it 14 times, which ends on visible; the fifteenth
    // finds the count below 1 and stops the timer.
    blink_count = 14;
    StartTimer();
    beep(0);
}

void TBlinkMsgDialog::BlinkControl(TControl* control) {
    if (!control) {
        pTimer->SetEnabled(false);
        // The stop may fall in a hidden phase, so the control is shown again.
        if (blink_control && object_alive(blink_control))
            blink_control->SetVisible(true);
        return;
    }
    blink_control = control;
    blink_count = 8;
    StartTimer();
    beep(0);
}

void TBlinkMsgDialog::TimeOut(TObject*) {
    --blink_count;
    // No control, or a destroyed one, counts as shown; otherwise the stop condition below could
    // never be met.
    const bool control_shown = !blink_control || !object_alive(blink_control) || blink_control->Visible();
    if (blink_count < 1 && pMessage->Visible() && control_shown) {
        pTimer->SetEnabled(false);
        TWinControl* active = ActiveControl();
        if (active && is_class(active, u"TCheckListBox"))
            move_mouse(active);
        return;
    }
    TControl* target = blinking();
    target->SetVisible(!target->Visible());
    StartTimer();
}

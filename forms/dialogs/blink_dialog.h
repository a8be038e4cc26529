#pragma once

// TBlinkMsgDialog: the base of the working dialogs. A red message line at the bottom blinks
// to draw the eye when the dialog has something to say; OK and Cancel buttons.

#include "forms/base/base_form.h"

class TBlinkMsgDialog : public TBaseForm {
public:
    explicit TBlinkMsgDialog(TComponent* owner);
    String ClassName() const override { return u"TBlinkMsgDialog"; }

    void PublishHandlers() override;
    void ReadLayouts() override;
    void Create() override;
    void FormShow(TObject* sender) override;

    void BlinkMsg(const char16_t* text);
    // Makes the control blink instead of the message; null stops the blinking.
    void BlinkControl(TControl* control);
    void StartTimer();
    void TimeOut(TObject* sender);
    void pCancelClick(TObject*) { SetModalResult(mrCancel); }

protected:
    // The controls every working dialog lays out and answers with.
    TLabel* pMessage = nullptr;
    TButton* pOk = nullptr;
    TButton* pCancel = nullptr;
    TTimer* pTimer = nullptr;

private:
    TControl* blinking() const;

    int blink_count = 0;
    TControl* blink_control = nullptr;
};

#pragma once

// TpMessageBox: the program's own modal message box with up to three named buttons, laid
// out to fit its text. The diagnostic report uses it once the main form exists.

#include "forms/base/base_form.h"
#include "platform/vcl/tedit.h"

class TpMessageBox : public TBaseForm {
public:
    TpMessageBox(TComponent* owner, const char16_t* message, const char16_t* title, const char16_t* button1,
                 const char16_t* button2, const char16_t* button3, TAlignment alignment, int default_button, bool beep,
                 HWND corner);
    TpMessageBox(TComponent* owner, const char* message, const char* title, const char* button1, const char* button2,
                 const char* button3, TAlignment alignment, int default_button, bool beep);
    String ClassName() const override { return u"TpMessageBox"; }

    void PublishHandlers() override;
    void ReadLayouts() override;
    void Create() override;
    void FormShow(TObject* sender) override;
    void AdjustButton(TButton* button, const TString& text, int id);
    void SetCustom();
    void pButton1Click(TObject*) { SetModalResult(3); }
    void pButton2Click(TObject*) { SetModalResult(4); }
    void pButton3Click(TObject*) { SetModalResult(5); }

    // The box's text, as it was given (the custom text hook applied).
    const TString& MessageText() const { return message_text; }

private:
    TLabel* pMessage = nullptr;
    TButton* pButton1 = nullptr;
    TButton* pButton2 = nullptr;
    TButton* pButton3 = nullptr;
    TMemo* pHebrewText = nullptr;

    TString message_text;
    TString title_text;
    TString button1_text;
    TString button2_text;
    TString button3_text;
    TAlignment text_alignment = TAlignment::taCenter;
    int default_button = 0;
    bool beep_flag = false;
    HWND corner_window = nullptr;
    TBaseForm* owner_form = nullptr;

    void place_message();
    void match_row_widths();
    void keep_buttons_below_text();
};

// Create, run modally, delete; the button pressed (3, 4, 5) or 2 for the close box. The
// focus goes back to the window that had it.
int msg_box(TBaseForm* owner, const char16_t* message, const char16_t* title, const char16_t* button1,
            const char16_t* button2, const char16_t* button3, TAlignment alignment, int default_button, bool beep);
// The same placed in the bottom-right corner of the screen.
int msg_box(TBaseForm* owner, HWND corner, const char16_t* message, const char16_t* title, const char16_t* button1,
            const char16_t* button2, const char16_t* button3, TAlignment alignment, int default_button, bool beep);
int msg_boxc(TBaseForm* owner, const char* message, const char* title, const char* button1, const char* button2,
             const char* button3, TAlignment alignment, int default_button, bool beep);
const char16_t* button_name(int id);

// Whether a box is being laid out right now; a diagnostic raised meanwhile must use the
// plain box, not a second one of these.
bool message_box_laying_out();

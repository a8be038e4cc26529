/*
 * Runs the base form's life cycle, its timed waits and delayed clicks, and offers helpers for
 * moving focus and finding controls. Create supplies pDelay, the timer that waits and balloons
 * share; without it TimeDelay returns at once. A wait handles messages until delay_done is set,
 * which BalloonClicked does whether the timer, a click or set_focus calls it. Handlers run
 * meanwhile may delete the form or a button, so serials taken before the wait are checked after
 * it.
 */
#include "forms/base/base_form.h"

#include "forms/base/handler_table.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/text_compare.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/resources.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/text_convert.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/window_messages.h"

unsigned RG_FIND_HANDLE = 0;
unsigned RG_FIND_MENU = 0;
unsigned RG_RUN_MENU = 0;
unsigned RG_WTEXT_ASK = 0;
TString control_texT;
float win_scalinG = 1.0f;
TColor back_coloR = clWindow;
TColor control_coloR = clWindow;
TBaseForm* pMain = nullptr;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(win_scalinG, back_coloR, control_coloR, pMain);

TBaseForm::TBaseForm(TComponent* owner) : TForm(owner) {}

TBaseForm::~TBaseForm() {
    // Leaves main_tdelay with a null pointer, on which it does nothing, instead of a deleted form.
    if (pMain == this)
        pMain = nullptr;
}

void TBaseForm::PublishHandlers() {
    TForm::PublishHandlers();
    // Each row calls the virtual handler through the form, so the most derived override runs.
    static const THandlerRow<TBaseForm> rows[] = {
        {u"FormShow", &TBaseForm::FormShow},
        {u"FormDestroy", &TBaseForm::FormDestroy},
        {u"FormPaint", &TBaseForm::FormPaint},
        {u"pDelayTimer", &TBaseForm::pDelayTimer},
        {u"pAutoClickTimer", &TBaseForm::pAutoClickTimer},
    };
    publish_handlers<TBaseForm>(*this, rows);
}

void TBaseForm::ReadLayouts() {
    ReadLayout(u"TBaseForm");
    const String own = ClassName();
    // The class's own layout is read after the base one; a class without such a resource keeps the
    // base layout alone.
    if (own != u"TBaseForm" && find_resource(u"forms/" + own + u".txt"))
        ReadLayout(own);
}

void TBaseForm::Create() {
    TForm::Create();
    pDelay = dynamic_cast<TTimer*>(FindComponent(u"pDelay"));
    if (!pDelay) {
        // Without its layout the form still needs its wait timer.
        pDelay = new TTimer(this);
        pDelay->SetName(u"pDelay");
        pDelay->SetEnabled(false);
        pDelay->OnTimer = [this](TObject* s) { pDelayTimer(s); };
    }
    delay_done = true;
    ignore_count = 0;
    send_index = sent_text.Length() + 1;
    // The ids are shared by all forms, so a non-zero first id means that an earlier form has
    // registered the whole set.
    if (RG_FIND_HANDLE == 0) {
        RG_FIND_HANDLE = register_window_message(u"RG_FIND_HANDLE");
        RG_FIND_MENU = register_window_message(u"RG_FIND_MENU");
        RG_RUN_MENU = register_window_message(u"RG_RUN_MENU");
        RG_WTEXT_ASK = register_window_message(u"RG_WTEXT_ASK");
        ZV_CONTROL_RECT = register_window_message(u"ZV_CONTROL_RECT");
    }
}

void TBaseForm::FormDestroy(TObject*) {
    block_buffer.reset();
    block_capacity = 0;
    if (balloon_label) {
        destroy_object(balloon_label);
        // BalloonShown, Overlaps and place test this pointer, so it must not outlive the label.
        balloon_label = nullptr;
    }
    if (auto_click_timer) {
        destroy_object(auto_click_timer);
        auto_click_timer = nullptr;
    }
}

void TBaseForm::pDelayTimer(TObject* sender) { BalloonClicked(sender); }

int TBaseForm::Execute(bool modal) {
    if (!modal) {
        Show();
        // A modeless form returns 1 at once, while it is still open; this is not a result chosen
        // by the user.
        return 1;
    }
    const HWND focus = focus_handle();
    const int result = ShowModal();
    // The window that had the focus may have been destroyed while the dialog ran.
    if (focus && is_window(focus))
        focus_window(focus);
    return result;
}

int execute(TBaseForm* form, bool modal) {
    if (!form)
        return 0;
    const int result = form->Execute(modal);
    // A modal form is finished here and the caller must not use its pointer again; a modeless one
    // is still on the screen and has to live on.
    if (modal)
        form->Free();
    return result;
}

void TBaseForm::TimeDelay(int ms) {
    // An interval of 0 never fires, so such a wait would never end.
    if (ms <= 0 || !pDelay)
        return;
    pDelay->SetInterval(static_cast<unsigned>(ms));
    pDelay->SetEnabled(true);
    // A balloon shown during the wait restarts the same timer and clears this flag again, so the
    // wait then lasts until that balloon closes.
    delay_done = false;
    // Taken while the form surely exists: afterwards the address alone would not tell it from a
    // new object in the same place.
    const std::uint64_t serial = Serial();
    EnterLoop();
    // Waits on the event loop; a form deleted meanwhile ends the wait without being touched.
    while (object_alive(this, serial) && !delay_done && !FreePending() && !Application->Terminated())
        Application->HandleMessage();
    if (object_alive(this, serial))
        LeaveLoop();
}

void main_tdelay(int ms) {
    if (pMain)
        pMain->TimeDelay(ms);
}

void TBaseForm::DelayClick(TButton* button, int ms) {
    if (!auto_click_timer) {
        auto_click_timer = new TTimer(this);
        auto_click_timer->SetEnabled(false);
        auto_click_timer->SetName(u"pAutoClick");
    }
    // A second call before the timer fires replaces both the interval and the button, so just the
    // last button is clicked.
    auto_click_timer->SetInterval(static_cast<unsigned>(Application->Minimized() ? 100 : ms));
    auto_click_timer->OnTimer = [this](TObject* s) { pAutoClickTimer(s); };
    auto_click_timer->SetEnabled(true);
    click_button = button;
}

void TBaseForm::pAutoClickTimer(TObject*) {
    // Stopped first, because ClickButton may handle messages for a second, during which the timer
    // could fire again.
    if (auto_click_timer)
        auto_click_timer->SetEnabled(false);
    ClickButton(click_button);
}

void TBaseForm::ClickButton(TButton* button) {
    if (!button || !object_alive(button))
        return;
    const std::uint64_t button_serial = button->Serial();
    // The pointer's move and the pause are left out when the application is minimized or the
    // interval is below 500. Otherwise a button spanning 100 to 180 across and 40 to 64 down puts
    // the pointer at (140, 52).
    if (!Application->Minimized() && (!auto_click_timer || auto_click_timer->Interval() >= 500)) {
        TRect r;
        if (window_rect(button->Handle(), r))
            Mouse->SetCursorPos({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        const std::uint64_t serial = Serial();
        TimeDelay(1000);
        if (!object_alive(this, serial) || !object_alive(button, button_serial))
            return;
    }
    // Posted rather than sent: the click is handled later from the message loop, so a handler that
    // closes the form does not run inside this method.
    post_message(button->Handle(), BM_CLICK, 0, 0);
}

bool set_focus(TWinControl* control, bool retry) {
    if (!control)
        return false;
    bool visible = window_visible(control->Handle());
    bool enabled = window_enabled(control->Handle());
    // The control may be out of sight just because a balloon covers it, so the balloon is closed
    // and the window asked again. This also ends a running TimeDelay.
    if (!(visible && enabled) && retry) {
        if (auto* form = dynamic_cast<TBaseForm*>(control->Parent())) {
            form->BalloonClicked(control);
            visible = window_visible(control->Handle());
            enabled = window_enabled(control->Handle());
        }
    }
    if (visible && enabled) {
        try {
            control->SetFocus();
        } catch (const Exception&) {
            return false;
        }
        return true;
    }
    // These cases fail without a message: a name containing pAmount, or a control whose own
    // Visible flag is off.
    if (control->Name().find(u"pAmount") != String::npos || !control->Visible())
        return false;
    TString text(u"Cannot move focus to: ");
    text << control->Name().c_str() << u"\nbecause it is ";
    if (!visible)
        text << u"invisible";
    if (!enabled) {
        // The text ends in a space unless "invisible" was added, so both reasons together read
        // "invisible and disabled".
        if (text[text.Length() - 1] != u' ')
            text << u" and ";
        // Capitals mean that the control's own flag says enabled although its window is disabled.
        text << (control->Enabled() ? u"DISABLED" : u"disabled");
    }
    debug_msg(text.Str_ptr(), 1);
    return false;
}

bool is_visible(TWinControl* control) { return control && window_visible(control->Handle()); }

bool is_class(const TObject* object, const char16_t* class_name) {
    // Compares the object's own class name, so a class derived from the named one does not match.
    // A null object or name gives false.
    return object && class_name && same_text_ignoring_case(object->ClassName(), class_name);
}

TControl* find_control(TWinControl* parent, const char16_t* class_name, const char16_t* name, short match_code) {
    auto* form = dynamic_cast<TBaseForm*>(parent);
    if (!form) {
        const String kind = parent ? parent->ClassName() : String(u"NULL");
        debug_msg(u"find_control() called for: %s", kind.c_str(), 1);
        return nullptr;
    }
    // Looks at direct children in their order and returns the first hit; controls inside a group
    // box are not searched. A null name is matched as an empty one.
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl* child = form->Controls(i);
        if (is_class(child, class_name) && match(name ? name : u"", child->Name().c_str(), 0) == match_code)
            return child;
    }
    return nullptr;
}

TControl* TBaseForm::FindControl(const char16_t* class_name, const char16_t* name, short match_code) {
    return find_control(this, class_name, name, match_code);
}

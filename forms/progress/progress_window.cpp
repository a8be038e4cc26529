/*
 * Shows progress texts in one shared window and paces them by a timer. show_progress_msg makes the
 * window when there is none and hands the text to ShowMsg, which queues texts that have a display
 * time; pTimerTimer then drops the entry on screen and shows the next. Once the queue is empty the
 * timer counts idle ticks, hides the window and asks for its deletion through the main window or a
 * second timer. After the main form exists, init_progress_msg must have run first.
 */
#include "forms/progress/progress_window.h"

#include <algorithm>
#include <memory>

#include "forms/base/handler_table.h"
#include "forms/controls/control_values.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/window_messages.h"

// The shortest display time in milliseconds. EndMsg tunes it between 10 and 100, and the value
// carries over to the next window.
short MIN_VISIBLE = 100;
TProgressMsgWindow* progress_dialoGP = nullptr;
TComponent* main_winP = nullptr;
bool prog_initializeD = false;
// A progress window a test left open goes first.
[[maybe_unused]] const bool window_reset = plat::os::add_state_reset(delete_progress_msg);
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(main_winP, prog_initializeD);
unsigned RG_DEL_PROGRESS_MSG = 0;

namespace {

// The component names must match the lookups in Create, and the OnTimer name the row in
// PublishHandlers. The timer starts disabled; show_text turns it on.
const char kLayout[] = R"(object ProgressMsgWindow: TProgressMsgWindow
  BorderIcons = []
  Caption = 'Progress Message'
  ClientHeight = 96
  ClientWidth = 353
  Font.Height = -12
  Font.Name = 'MS Sans Serif'
  PixelsPerInch = 96
  object pMessage: TLabel
    Left = 6
    Top = 5
    Width = 346
    Height = 85
    Alignment = taCenter
    AutoSize = False
    Font.Height = -14
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object pTimer: TTimer
    Enabled = False
    Interval = 100
    OnTimer = pTimerTimer
  end
end
)";

// Without a main window to ask, a hidden window is deleted from this timer, never from
// inside its own.
TTimer* deleteR = nullptr;

void delete_later() {
    if (!Application)
        return;
    if (!deleteR || !object_alive(deleteR)) {
        deleteR = new TTimer(Application);
        deleteR->SetInterval(1);
        deleteR->OnTimer = [](TObject*) {
            // Switched off first, so one request causes one deletion.
            deleteR->SetEnabled(false);
            delete_progress_msg();
        };
    }
    deleteR->SetEnabled(true);
}

int line_count(const TString& text) {
    int lines = 1;
    for (int i = 0; i < text.Length(); ++i)
        lines += text.Str_ptr()[i] == u'\n' ? 1 : 0;
    return lines;
}

} // namespace

TProgressMsgWindow::TProgressMsgWindow(TComponent* owner) : TForm(owner) {}

void TProgressMsgWindow::PublishHandlers() {
    TForm::PublishHandlers();
    static const THandlerRow<TProgressMsgWindow> rows[] = {
        {u"pTimerTimer", &TProgressMsgWindow::pTimerTimer},
    };
    publish_handlers<TProgressMsgWindow>(*this, rows);
}

void TProgressMsgWindow::ReadLayouts() { ReadLayoutText(kLayout, u"TProgressMsgWindow"); }

// The later methods use both pointers without checking them, so the layout has to contain both
// components.
void TProgressMsgWindow::Create() {
    TForm::Create();
    pMessage = dynamic_cast<TLabel*>(FindComponent(u"pMessage"));
    pTimer = dynamic_cast<TTimer*>(FindComponent(u"pTimer"));
}

// A close_after of 0 keeps the window open; otherwise it hides at the fourth idle tick, about 400
// ms at an interval of 100. Each new message starts the count again.
void TProgressMsgWindow::Init(bool stay, int ms) {
    close_after = stay ? 0 : 4;
    idle_ticks = 0;
    requested_ms = ms;
    interval_ms = std::max<int>(ms, MIN_VISIBLE);
}

void TProgressMsgWindow::show_text(const TString& text) {
    ::set_item(pMessage, text.Str_ptr() ? text.Str_ptr() : u"", u"ShowMsg");
    pTimer->SetInterval(static_cast<unsigned>(std::max(interval_ms, 1)));
    pTimer->SetEnabled(true);
    // Restarted so that the new text gets its full interval, not what was left of the previous
    // one.
    pTimer->Restart();
}

void TProgressMsgWindow::ShowMsg(const char16_t* text, bool stay, int ms) {
    Init(stay, ms);
    TString copy(text ? text : u"");
    set_custom(copy);
    // A text with no display time is never queued.
    if (ms > 0 && message_queue.Stretch(message_queue.Upper() + 1, 1))
        message_queue.Init(message_queue.Upper(), new TString(copy));
    // With fewer than two entries nothing else is waiting, so this text goes on screen now;
    // otherwise the timer brings it up in its turn.
    if (message_queue.Num_ele() < 2) {
        // The layout's font height is -14, so a line takes 17. Six lines need 102 against a label
        // of 85, and label and window both grow by 17. They never shrink here.
        const int line_height = 3 - pMessage->Font()->Height();
        const int d = line_count(copy) * line_height - pMessage->Height();
        if (d > 0) {
            SetHeight(Height() + d);
            pMessage->SetHeight(pMessage->Height() + d);
        }
        show_text(copy);
    }
    tslice();
}

void TProgressMsgWindow::pTimerTimer(TObject*) {
    if (message_queue.Num_ele() > 0) {
        // Entry 1 has had its time on screen, so it goes before the next is shown. If it was the
        // last, this same tick already counts as idle.
        message_queue.Remove(1);
        if (message_queue.Num_ele() > 0) {
            show_text(message_queue[1]);
            tslice();
            return;
        }
    }
    if (close_after > 0 && ++idle_ticks == close_after) {
        Hide();
        auto* main = dynamic_cast<TWinControl*>(main_winP);
        if (main && object_alive(main))
            post_message(main->Handle(), RG_DEL_PROGRESS_MSG, 0, 0);
        else
            delete_later();
    }
}

// Adapts the pace to the number of waiting texts. One to three slow it by 10 ms, up to 100; ten or
// more share about two seconds, so 50 texts get 40 ms each, but never less than 10. The new
// interval takes effect when show_text next sets the timer.
void TProgressMsgWindow::EndMsg() {
    const int n = message_queue.Num_ele();
    if (n >= 1 && n <= 3) {
        MIN_VISIBLE = static_cast<short>(std::min(MIN_VISIBLE + 10, 100));
        interval_ms = std::min(interval_ms + 10, 100);
    } else if (n >= 10) {
        const int t = std::max(10, 2000 / n);
        if (t <= MIN_VISIBLE)
            MIN_VISIBLE = static_cast<short>(t);
        interval_ms = std::min(interval_ms, t);
    }
    close_after = 1;
    if (idle_ticks > 0)
        pTimerTimer(this);
}

void init_progress_msg(TComponent* owner) {
    RG_DEL_PROGRESS_MSG = register_window_message(u"RG_DEL_PROGRESS_MSG");
    prog_initializeD = true;
    main_winP = owner;
}

void show_progress_msg(const char16_t* text, int ms, bool stay, TComponent* owner) {
    // Before there is a main form the window may be used without initialisation; later the
    // omission is reported and the text is not shown.
    if (!prog_initializeD && Application && Application->MainForm()) {
        debug_msg(u"Progress Window is not initialized", 1);
        return;
    }
    if (!progress_dialoGP || !object_alive(progress_dialoGP)) {
        progress_dialoGP = create_form<TProgressMsgWindow>(owner ? owner : main_winP);
        tslice();
        progress_dialoGP->Show();
        tslice();
    }
    progress_dialoGP->ShowMsg(text, stay, ms);
    tslice();
}

void end_progress_msg() {
    if (progress_dialoGP && object_alive(progress_dialoGP))
        progress_dialoGP->EndMsg();
    tslice();
}

void delete_progress_msg() {
    if (!progress_dialoGP)
        return;
    TProgressMsgWindow* window = progress_dialoGP;
    // Cleared before the destruction, so a call that comes in meanwhile finds no window and cannot
    // delete it twice.
    progress_dialoGP = nullptr;
    if (object_alive(window))
        destroy_object(window);
    tslice();
}

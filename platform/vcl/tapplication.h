#pragma once

// The application: the event loop and its nested runs, the idle and message hooks, the
// main form, the minimised state and the display of failures inside handlers.

#include <vector>

#include "platform/vcl/tobject.h"

class TControl;
class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    String ClassName() const override { return u"TApplication"; }

    // Shows the main form and runs the loop until Terminate or the main form closes.
    void Run();
    // Lets every pending event run once, without waiting.
    void ProcessMessages();
    // Waits for the next event and handles it (one turn of a nested wait).
    void HandleMessage();
    // Ends the run: the outer loop, every modal run (mrCancel), every box and file dialog
    // (answered as Cancel) and every timed wait. A wait that must outlive it simply does not
    // look at Terminated().
    void Terminate();
    bool Terminated() const { return terminated_; }
    // For a run started afresh in the same process (tests).
    void ClearTerminated();

    TForm* MainForm() const;
    void SetMainForm(TForm* form);
    void Minimize();
    void Restore();
    // IsIconic of the application's window: true while it (or its main form) is minimised.
    bool Minimized() const;

    const String& Title() const { return title_; }
    void SetTitle(const String& title) { title_ = title; }

    // The help page that F1 opens, at the topic of the focused control (or of its nearest
    // parent that has one); empty: F1 opens nothing.
    const String& HelpFile() const { return help_file_; }
    void SetHelpFile(const String& file) { help_file_ = file; }
    // Opens the help page at the topic (its anchor is the topic's number); false without a
    // help page, for topic 0 or when the desktop cannot open it.
    bool HelpContext(int topic);
    // F1 on the control: the topic of the control or of its nearest parent that has one.
    bool HelpFor(TControl* control);

    void HandleException(const String& message);
    // A box with the failure's text (deferred while a paint runs).
    void ShowException(const String& message);

    // Fires when the loop is about to wait for events; a handler that leaves done false is
    // called again without waiting.
    TIdleEvent OnIdle;
    // Sees the input events (keys, mouse), window events (show, hide, move, size, close,
    // activation) and posted messages the loop takes, before the control does; never
    // paints or timer ticks.
    TMessageEvent OnMessage;
    TExceptionEvent OnException;

    // Used by the event filter: the message hook's answer.
    bool PassMessage(tagMSG& message);
    void Idle();

private:
    friend void reset_window_state();
    TForm* main_form_ = nullptr;
    std::uint64_t main_form_serial_ = 0;
    String title_ = u"Zelvane";
    String help_file_;
    bool terminated_ = false;
    bool minimized_ = false;
    bool in_idle_ = false;
    void* run_loop_ = nullptr;
};

// The process's application; null until start_application.
extern TApplication* Application;
// Starts the toolkit (headless where QT_QPA_PLATFORM says so) and the application, screen,
// mouse and clipboard objects, once; later calls return the same application.
TApplication* start_application();

// ---- beeps, as the message-box types name them (0, 0x10, 0x20, ...)
void message_beep(unsigned type);
// While a recorder is set, beeps are appended to it instead of sounding.
void record_beeps(std::vector<unsigned>* recorder);

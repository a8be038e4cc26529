#pragma once

// TOpenFile: a file-open dialog with an idle timer of its own: one forgotten on screen goes
// away by itself instead of holding up the program's idle close.

#include "platform/vcl/dialogs.h"
#include "platform/vcl/ttimer.h"

class TOpenFile : public TOpenDialog {
public:
    // t is the time-out in minutes (the program's idle time); 0 or less: no time-out. The
    // timer starts at once, just before the dialog runs.
    TOpenFile(TComponent* owner, int t);
    ~TOpenFile() override;
    String ClassName() const override { return u"TOpenFile"; }

    // Counts the time-out as idle time, then closes the dialog as Cancel would.
    void OnTimer(TObject* sender);

    int TimeoutMs() const { return timeout_ms; }
    // The timer that closes the dialog; null without a time-out.
    TTimer* CloseTimer() const { return close_timer; }

private:
    int timeout_ms = 0;
    TTimer* close_timer = nullptr; // owned; null without a time-out
};

// The time-out of a dialog given t minutes; 0 for none. Kept within what a timer holds.
int open_file_timeout_ms(int t);

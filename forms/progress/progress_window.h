#pragma once

// The progress window: a small modeless window with a running commentary during long work.
// Every line is shown long enough to be read; at the end the waiting lines run through fast,
// the window hides, and it is deleted later, never from inside its own timer callback.

#include "foundation/lists/tlistr.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/ttimer.h"

class TProgressMsgWindow : public TForm {
public:
    explicit TProgressMsgWindow(TComponent* owner);
    String ClassName() const override { return u"TProgressMsgWindow"; }

    void PublishHandlers() override;
    void ReadLayouts() override;
    void Create() override;

    void Init(bool stay, int ms);
    void ShowMsg(const char16_t* text, bool stay, int ms);
    // No more texts will come.
    void EndMsg();
    void pTimerTimer(TObject* sender);

private:
    // The tests read the queue and the timing through this (tests/forms).
    friend struct TProgressWindowPeer;

    void show_text(const TString& text);

    TLabel* pMessage = nullptr;
    TTimer* pTimer = nullptr;
    TListR<TString> message_queue{"Message"}; // entry 1 is on screen
    int idle_ticks = 0;
    int requested_ms = 0;
    int interval_ms = 0;
    int close_after = 0;
};

extern short MIN_VISIBLE;
extern TProgressMsgWindow* progress_dialoGP;
extern TComponent* main_winP;
extern bool prog_initializeD;
extern unsigned RG_DEL_PROGRESS_MSG;

void init_progress_msg(TComponent* owner);
void show_progress_msg(const char16_t* text, int ms, bool stay, TComponent* owner);
void end_progress_msg();
void delete_progress_msg();

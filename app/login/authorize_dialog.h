#pragma once

// TpAuthorize: the password dialog. It knows nothing of master passwords: the caller's
// check function answers each entry with a letter, and the letter decides whether the
// dialog closes with OK, shows a message, counts a miss or gives up.

#include <memory>

#include "forms/base/base_form.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/keyboard_state.h"
#include "platform/vcl/tedit.h"

// Judges a typed text: 'Y' or 'M' accepted; '6'..'9', '0' acceptable with that strength
// ('0' = 10); 'S' too short, 'B' a blank, 'E' too easy, 'I' a character outside the key
// alphabet; 'Q' give up; anything else not accepted.
using TPasswordCheck = char (*)(TString& typed);

// Tries a user has before the dialog gives up.
inline constexpr int MAX_ATTEMPTS = 5;

class TpAuthorize : public TBaseForm {
public:
    TpAuthorize(TComponent* owner, TPasswordCheck check, const char16_t* prompt, bool no_live_check, int idle_minutes);
    ~TpAuthorize() override;
    String ClassName() const override { return u"TpAuthorize"; }

    void PublishHandlers() override;
    void Create() override;

    // Asks the check function about an empty text first: 'Y' gives 1 without showing the
    // dialog. Otherwise the modal result (1 OK, 2 cancelled). The argument is ignored.
    int Execute();
    int Execute(bool modal) override;

    void PasswordOk(TString& typed, bool enter);
    // Shows the text under the edit box; the dialog grows to its lines and width, never
    // narrowing.
    void SetMessage(const char16_t* text);
    void CheckCapsLock();
    // Brings the balloon in line with Caps Lock as now known: shown when it is on and none
    // shows, closed when it is off.
    void FollowCapsLock();
    void RestartIdle();
    // Closing the Caps Lock balloon gives back the room the dialog made for it.
    void BalloonClicked(TObject* sender) override;

    // The base form's show handler is not run: the dialog is neither scaled nor coloured.
    void FormShow(TObject* sender) override;
    virtual void pPasswordChange(TObject* sender);
    virtual void CheckKeyDown(TObject* sender, WORD& key, TShiftState shift);
    virtual void FormMouseMove(TObject* sender, TShiftState shift, int x, int y);
    virtual void IdleTimer(TObject* sender);

private:
    TLabel* EditLabel = nullptr;
    TEdit* pPassword = nullptr;
    TLabel* pMessage = nullptr;
    TTimer* Idle = nullptr;

    int attempts = 1;
    TPasswordCheck check_function;
    const char16_t* prompt;
    bool no_live_check;
    int idle_minutes;

    void FailedAttempt();
    void Finish(TModalResult result);
    void MakeRoomAbove(int h);

    // The height the dialog grew by for the Caps Lock balloon, and whether it is placing
    // that balloon (which closes and shows balloons on its way).
    int caps_room = 0;
    bool placing_balloon = false;
    std::unique_ptr<TCapsLockWatch> caps_watch;
};

// Execute, then the dialog is deleted.
int execute(TpAuthorize* dialog);

// The edit's text without the characters a password may not hold; when any were dropped,
// a beep, and the edit shows the cleaned text with the caret at its end.
void clean_pw(TString& out, TEdit* edit);

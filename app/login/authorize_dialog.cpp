#include "app/login/authorize_dialog.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "crypto/charset/character_sets.h"
#include "forms/balloon/balloon_hints.h"
#include "forms/base/handler_table.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/messages.h"
#include "foundation/text/text_primitives.h"
#include "platform/vcl/text_metrics.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/ttimer.h"

namespace {

// Message 314, shown in a balloon at the edit box.
constexpr int CAPS_LOCK_MSG = 314;
// A text this long that the check function does not accept counts as a failed attempt
// while typing; a shorter one may still be on its way to the right password.
constexpr int LIVE_FAIL_LEN = 20;

int count_breaks(const char16_t* text) {
    int n = 0;
    for (const char16_t* p = text; *p; ++p)
        n += *p == u'\n';
    return n;
}

int widest_line(const char16_t* text, const TFont& font) {
    int widest = 0;
    const std::u16string_view all(text);
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = all.size();
        widest = std::max(widest, static_cast<int>(text_metrics().TextExtent(font, all.substr(start, end - start)).cx));
        start = end + 1;
    }
    return widest;
}

} // namespace

TpAuthorize::TpAuthorize(TComponent* owner, TPasswordCheck check, const char16_t* prompt_text, bool no_live, int idle)
    : TBaseForm(owner), check_function(check), prompt(prompt_text), no_live_check(no_live), idle_minutes(idle) {}

TpAuthorize::~TpAuthorize() {
    caps_watch.reset();
    if (Idle)
        Idle->SetEnabled(false);
}

void TpAuthorize::PublishHandlers() {
    TBaseForm::PublishHandlers();
    static const THandlerRow<TpAuthorize> rows[] = {
        {u"pPasswordChange", &TpAuthorize::pPasswordChange},
        {u"CheckKeyDown", &TpAuthorize::CheckKeyDown},
        {u"FormMouseMove", &TpAuthorize::FormMouseMove},
        {u"IdleTimer", &TpAuthorize::IdleTimer},
    };
    publish_handlers<TpAuthorize>(*this, rows);
}

void TpAuthorize::Create() {
    TBaseForm::Create();
    EditLabel = dynamic_cast<TLabel*>(FindComponent(u"EditLabel"));
    pPassword = dynamic_cast<TEdit*>(FindComponent(u"pPassword"));
    pMessage = dynamic_cast<TLabel*>(FindComponent(u"pMessage"));
    Idle = dynamic_cast<TTimer*>(FindComponent(u"Idle"));
}

int TpAuthorize::Execute(bool) { return Execute(); }

int TpAuthorize::Execute() {
    TString empty;
    if (check_function && check_function(empty) == 'Y')
        return 1;
    return TBaseForm::Execute(true);
}

int execute(TpAuthorize* dialog) {
    if (!dialog)
        return 0;
    const int result = dialog->Execute();
    dialog->Free();
    return result;
}

void TpAuthorize::FormShow(TObject*) {
    attempts = 1;
    SetMessage(prompt ? prompt : u"");
    EditLabel->SetLeft(OBJ_GAP);
    pPassword->SetLeft(EditLabel->Left() + EditLabel->Width() + 2 * OBJ_GAP);
    pPassword->SetWidth(ClientWidth() - pPassword->Left() - 2 * OBJ_GAP);
    SetActiveControl(pPassword);
    // A Caps Lock already on when the program started has sent no key to follow. Where the
    // window system tells it only once the dialog has the keyboard, the balloon follows then.
    read_caps_lock();
    CheckCapsLock();
    if (!caps_watch)
        caps_watch = std::make_unique<TCapsLockWatch>([this] { FollowCapsLock(); });
    if (idle_minutes > 0) {
        Idle->SetInterval(static_cast<unsigned>(idle_minutes) * 60000u);
        Idle->Restart();
    }
}

void TpAuthorize::SetMessage(const char16_t* text) {
    const int breaks = count_breaks(text);
    const int length = text_length(text);
    const int line = EditLabel->Height();
    const int old_height = pMessage->Height();
    // Lines of the message are set a line spacing apart, which the bold font's leading makes
    // more than the edit's label is high; the last line must not fall below the label.
    const int spacing = std::max(line, text_metrics().LineSpacing(*pMessage->Font()));
    pMessage->SetHeight((breaks + 1) * spacing);
    SetClientHeight(ClientHeight() + pMessage->Height() - old_height);

    const float cw = 0.51f * static_cast<float>(line);
    const int per_line = length / (breaks + 1);
    const int x = static_cast<int>(static_cast<float>(per_line) - static_cast<float>(pMessage->Width()) / cw + 1.0f);
    int width = ClientWidth();
    if (x > 0) {
        // Rounded up, so the same message shown again finds the label wide enough.
        width = static_cast<int>(std::ceil(static_cast<float>(width) + static_cast<float>(x) * cw));
    }
    // The estimate goes by the average line; a longer line of a wide font would wrap
    // and push the last line of the message out of its label.
    width = std::max(width, widest_line(text, *pMessage->Font()) + 2 * OBJ_GAP);
    if (width > ClientWidth())
        SetClientWidth(width);
    // The message spans the window, which its caption's title bar may have widened beyond
    // the design.
    pMessage->SetWidth(ClientWidth());
    pMessage->SetCaption(text);
}

void TpAuthorize::CheckCapsLock() {
    if (!caps_lock_on())
        return;
    placing_balloon = true;
    const int line = EditLabel->Height();
    // Room above the edit box for the balloon to point down at it.
    if (EditLabel->Top() < 3 * line)
        MakeRoomAbove(static_cast<int>(static_cast<float>(line) * 2.5f));
    ShowBalloon(CAPS_LOCK_MSG, pPassword);
    // A balloon text that stands taller than the label's design height finds no room for its
    // whole box above the edit box: it goes below, over the message it then hides, or as the
    // last resort over the top edge. More room above the edit box, then the balloon again.
    if (balloon_label && (!BalloonShown() || balloon_label->Top() - BALLOON_MARGIN < OBJ_GAP ||
                          balloon_label->Top() > pPassword->Top())) {
        const int missing = balloon_label->Height() + BALLOON_MARGIN + BALLOON_TEXT_GAP + OBJ_GAP - pPassword->Top();
        if (missing > 0) {
            BalloonClicked(nullptr);
            MakeRoomAbove(missing);
            ShowBalloon(CAPS_LOCK_MSG, pPassword);
        }
    }
    placing_balloon = false;
}

void TpAuthorize::MakeRoomAbove(int h) {
    SetClientHeight(ClientHeight() + h);
    for (TControl* c :
         {static_cast<TControl*>(EditLabel), static_cast<TControl*>(pPassword), static_cast<TControl*>(pMessage)})
        c->SetTop(c->Top() + h);
    caps_room += h;
}

void TpAuthorize::FollowCapsLock() {
    if (!Visible())
        return;
    if (caps_lock_on()) {
        if (!BalloonShown())
            CheckCapsLock();
    } else if (BalloonShown()) {
        BalloonClicked(nullptr);
    }
}

void TpAuthorize::BalloonClicked(TObject* sender) {
    TBaseForm::BalloonClicked(sender);
    if (placing_balloon || caps_room == 0 || BalloonShown())
        return;
    const int room = caps_room;
    caps_room = 0;
    for (TControl* c :
         {static_cast<TControl*>(EditLabel), static_cast<TControl*>(pPassword), static_cast<TControl*>(pMessage)})
        c->SetTop(c->Top() - room);
    SetClientHeight(ClientHeight() - room);
}

void TpAuthorize::RestartIdle() {
    if (idle_minutes > 0 && Idle)
        Idle->Restart();
}

void TpAuthorize::Finish(TModalResult result) {
    if (Idle)
        Idle->SetEnabled(false);
    SetModalResult(result);
}

void TpAuthorize::PasswordOk(TString& typed, bool enter) {
    const char letter = check_function ? check_function(typed) : 'F';
    switch (letter) {
    case 'Y':
    case 'M': Finish(mrOk); return;
    case '6':
    case '7':
    case '8':
    case '9':
    case '0': {
        if (enter) {
            Finish(mrOk);
            return;
        }
        const int strength = letter == '0' ? 10 : letter - '0';
        TString text(u"Then press ENTER.\n(Password strength=");
        text << strength << u"/10 with " << typed.Length() << u" characters)";
        SetMessage(text.Str_ptr());
        return;
    }
    case 'S': SetMessage(u"Password is too short"); return;
    case 'B': SetMessage(u"Don't use any spaces in the password"); return;
    case 'E': SetMessage(u"Password is too easy to guess"); return;
    case 'I': SetMessage(u"Change the last character to something else"); return;
    case 'Q': Finish(mrCancel); return;
    default:
        // An empty box is no password tried: a Return that the box before this one took its
        // accepted password with (it takes one of the longest at its last character) lands
        // here, and the question of this box stays.
        if (typed.IsEmpty())
            return;
        if (enter || typed.Length() >= LIVE_FAIL_LEN)
            FailedAttempt();
        return;
    }
}

void TpAuthorize::FailedAttempt() {
    if (attempts >= MAX_ATTEMPTS) {
        Finish(mrCancel);
        return;
    }
    ++ignore_count; // emptying the box is no new text to judge
    pPassword->SetCaption(u"");
    --ignore_count;
    const int left = MAX_ATTEMPTS - attempts;
    TString text(u"Try again - ");
    text << left << u" more attempt" << (left > 1 ? u"s" : u"") << u" left";
    SetMessage(text.Str_ptr());
    beep(0);
    ++attempts;
}

void TpAuthorize::pPasswordChange(TObject*) {
    RestartIdle();
    if (Ignoring())
        return;
    ++ignore_count;
    TString text;
    clean_pw(text, pPassword);
    if (!no_live_check)
        PasswordOk(text, false);
    if (ignore_count > 0)
        --ignore_count;
}

void TpAuthorize::CheckKeyDown(TObject*, WORD& key, TShiftState) {
    RestartIdle();
    if (key == VK_RETURN) {
        key = 0;
        // What the user typed while the box had not the keyboard went elsewhere: its text is
        // not what the user means, and a try is not spent on it.
        if (ActiveControl() != pPassword) {
            if (pPassword->CanFocus())
                pPassword->SetFocus();
            return;
        }
        TString text(pPassword->Caption().c_str());
        PasswordOk(text, true);
    } else if (key == VK_ESCAPE) {
        key = 0;
        Finish(mrCancel);
    } else {
        // The layer has just taken note of a Caps Lock key; any other key while the lock is
        // on brings back the warning that its timer took away, so a user who types on
        // capitals is told again.
        FollowCapsLock();
    }
}

void TpAuthorize::FormMouseMove(TObject*, TShiftState, int, int) { RestartIdle(); }

void TpAuthorize::IdleTimer(TObject*) { Finish(mrCancel); }

void clean_pw(TString& out, TEdit* edit) {
    out = edit->Caption().c_str();
    bool removed = false;
    for (int i = out.Length() - 1; i >= 0; --i) {
        if (!valid_pw_char(out[i])) {
            out.Takeout(i, 1);
            removed = true;
        }
    }
    if (!removed)
        return;
    beep(0);
    edit->SetCaption(out.Str_ptr() ? out.Str_ptr() : u"");
    edit->SetSelStart(out.Length());
}

/*
 * Answers password dialogs from a repeating timer while the code under test waits in them. Each
 * tick calls watch(), which looks through the open forms for a visible, unanswered TpAuthorize and
 * gives a newly seen one the front step of steps_. Later ticks only count how long it stays open;
 * past the limit they cancel it and set left_open, which TearDown turns into a failure. script()
 * has to come before the call that opens the dialog: one first seen with an empty queue gets no
 * step later.
 */
#include "tests/app/login_fixture.h"

#include "app/login/login.h"
#include "crypto/keys/stored_keys.h"
#include "crypto/state/engine_state.h"
#include "forms/strings/message_table_load.h"
#include "foundation/diag/message_table.h"
#include "foundation/ui/program_globals.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/forms/shown_texts.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

namespace {
constexpr int WATCH_MS = 5;
// A dialog still open after this many ticks of its step is cancelled.
constexpr int GUARD_TICKS = 1000;
} // namespace

void TLoginTest::SetUp() {
    TFormsTest::SetUp();
    reset_engine_state();
    load_string_table();
    EN_master_pw = u"";
    master_pW = u"";
    PASSWORD_LEN = 10;
    set_caps_lock(false);
    watcher_ = new TTimer(nullptr);
    watcher_->SetInterval(WATCH_MS);
    watcher_->OnTimer = [this](TObject*) { watch(); };
    watcher_->SetEnabled(true);
}

void TLoginTest::TearDown() {
    // The timer goes first, so that no tick runs watch() while the state below is put back.
    destroy_object(watcher_);
    set_caps_lock(false);
    EN_master_pw = u"";
    master_pW = u"";
    PASSWORD_LEN = 10;
    emsG.Stretch(0);
    problem_msG = 0;
    num_problem_msG = 0;
    reset_engine_state();
    EXPECT_FALSE(left_open) << "a dialog was left open";
    TFormsTest::TearDown();
}

void TLoginTest::script(std::vector<TStep> steps) { steps_.assign(steps.begin(), steps.end()); }

TpAuthorize* TLoginTest::make_dialog(const char16_t* prompt, int idle_minutes) {
    return create_form<TpAuthorize>(nullptr, &login_ok, prompt, false, idle_minutes);
}

void TLoginTest::choose_master(const char16_t* password) {
    TString pw(password);
    EN_master_pw = pw;
    ASSERT_TRUE(encrypt_pw(pw));
}

TLoginTest::TStep TLoginTest::type(const String& text) {
    return [text](TpAuthorize& d) { type_text(control<TEdit>(&d, u"pPassword"), text); };
}

TLoginTest::TStep TLoginTest::type_enter(const String& text) {
    return [text](TpAuthorize& d) {
        type_text(control<TEdit>(&d, u"pPassword"), text);
        press_key(control<TEdit>(&d, u"pPassword"), VK_RETURN);
    };
}

TLoginTest::TStep TLoginTest::escape() {
    return [](TpAuthorize& d) { press_key(control<TEdit>(&d, u"pPassword"), VK_ESCAPE); };
}

void TLoginTest::screenshot(TpAuthorize& d, const std::string& name, std::initializer_list<std::u16string> texts) {
    Application->ProcessMessages();
    EXPECT_TRUE(shows(&d, texts)) << name;
    expect_finished_look(&d, name, name + ".png");
}

void TLoginTest::watch() {
    TpAuthorize* shown = nullptr;
    for (TForm* f : TForm::Forms())
        if (auto* d = dynamic_cast<TpAuthorize*>(f); d && d->Showing() && d->ModalResult() == mrNone)
            shown = d;
    if (!shown)
        return;
    // A new dialog can be allocated at the address of a destroyed one, so the serial is compared
    // as well.
    if (shown != current_ || shown->Serial() != current_serial_) {
        current_ = shown;
        current_serial_ = shown->Serial();
        open_ticks_ = 0;
        ++dialogs_seen;
        if (!steps_.empty()) {
            // The dialog is already noted as current, so a tick that comes while the step handles
            // messages does not give it a second step.
            TStep step = std::move(steps_.front());
            steps_.pop_front();
            step(*shown);
        }
        return;
    }
    // At 5 ms a tick the limit is about five seconds, counted afresh for each dialog.
    if (++open_ticks_ > GUARD_TICKS) {
        left_open = true;
        shown->SetModalResult(mrCancel);
    }
}

#include "app/login/login.h"

#include "app/login/authorize_dialog.h"
#include "app/login/lost_pw_msg.h"
#include "crypto/charset/character_sets.h"
#include "crypto/keys/stored_keys.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/passwords/password_checks.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/tform.h"
#include "records/program/settings_record.h"

TLoginRoad run_login = &get_password;
[[maybe_unused]] const bool login_reset = plat::os::keep_initial(run_login);

namespace {

constexpr short NOT_CONFIRMED_MSG = 312;
constexpr short TOO_SIMILAR_MSG = 317;
constexpr short LOST_PW_MSG = 349;
// Where the settings are read-only, what their failed write means to the user.
constexpr char16_t MASTER_NOT_KEPT_ENDS[] =
    u"Your new master password is therefore not taken: the next start would not know it.";
// A new master password must differ from the previous one in more positions than this.
constexpr int MIN_DIFFERENCE = 4;
constexpr char MASTER_FIELD[] = "EN_MASTER_PW";

enum class TState { pick, confirm, get };

TString prompt_for(TState state, char mode) {
    TString prompt;
    if (state == TState::pick) {
        prompt = mode == 'P' ? u"Enter a new master password"
                             : u"Since this is the first time using the software,\nPick a master password";
        prompt << u"\nof 9-20 characters (no blanks or {}%()\\=)";
    } else if (state == TState::confirm) {
        prompt = u"Please re-enter your ";
        if (mode == 'P')
            prompt << u"new ";
        prompt << u"master password";
    }
    return prompt;
}

// The byte width of the settings field that keeps the verifier; 0 when the settings in
// memory have no such field (they were not read).
int master_field_width() {
    TRecord& record = zelvane_perM.file.record;
    if (record.NumFields() < 1 || !record.HasField(MASTER_FIELD))
        return 0;
    return record.field(record.FieldNum(MASTER_FIELD)).width;
}

// Turns the picked master_pW into its verifier in EN_master_pw; false, with nothing kept,
// when it cannot be made or would not fit the settings field.
bool make_verifier() {
    EN_master_pw = master_pW;
    if (!encrypt_pw(master_pW)) {
        // Never leave the password itself where the verifier belongs.
        EN_master_pw = u"";
        debug_msg(u"The master-password verifier could not be made", 1);
        return false;
    }
    const int width = master_field_width();
    if (width > 0 && EN_master_pw.Length() > width) {
        TString text(u"Master password needs ");
        text << EN_master_pw.Length() << u" bytes,\n   but field is only " << width << u" bytes wide";
        EN_master_pw = u"";
        debug_msg(text.Str_ptr(), 1);
        return false;
    }
    return true;
}

} // namespace

bool get_password(TForm* owner, char mode, HWND& login_window) {
    const TString previous(master_pW);
    if (mode == 'P')
        EN_master_pw = u"";
    TState state = EN_master_pw.IsEmpty() ? TState::pick : TState::get;
    for (;;) {
        const TString prompt = prompt_for(state, mode);
        auto* dialog =
            create_form<TpAuthorize>(owner, &login_ok, prompt.Str_ptr() ? prompt.Str_ptr() : u"", false, IDLE_time);
        setup_charset(allowed_charS, ALLOWED_SIZE);
        setup_valid_ch();
        login_window = dialog->Handle();
        const int result = execute(dialog);
        login_window = nullptr;

        if (result != mrOk) {
            if (state != TState::get)
                EN_master_pw = u"";
            if (state == TState::confirm)
                info_box(NOT_CONFIRMED_MSG, nullptr);
            return false;
        }
        if (state == TState::get)
            return true;
        if (state == TState::confirm) {
            // The store reports why a write failed; a verifier that was not kept would
            // make the next start ask for a new password while keys depend on this one.
            if (!save_zelvane_perm(MASTER_NOT_KEPT_ENDS)) {
                EN_master_pw = u"";
                return false;
            }
            lost_pw_msg(LOST_PW_MSG);
            return true;
        }
        const int d = difference(master_pW, previous);
        if (d < MIN_DIFFERENCE) {
            TString text(emsG[TOO_SIMILAR_MSG]);
            text.Replace(u"#", d);
            info_box(text.Str_ptr(), nullptr);
            continue;
        }
        if (!make_verifier())
            return false;
        state = TState::confirm;
    }
}

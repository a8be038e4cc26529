#include "app/login/login.h"

#include "crypto/charset/character_sets.h"
#include "crypto/keys/stored_keys.h"
#include "foundation/passwords/password_checks.h"
#include "foundation/ui/program_globals.h"

namespace {

// The range of a new master password; one of the longest is taken without a strength test.
constexpr int MIN_NEW_LEN = 9;
constexpr int MAX_LEN = 20;
constexpr int MIN_STRENGTH = 6;

bool has_blank(const TString& text) {
    for (int i = 0; i < text.Length(); ++i)
        if (text.Str_ptr()[i] == u' ')
            return true;
    return false;
}

char judge_new(TString& typed) {
    if (typed.IsEmpty())
        return 'S';
    if (has_blank(typed))
        return 'B';
    if (!are_valid(typed))
        return 'I';
    if (typed.Length() < MIN_NEW_LEN)
        return 'S';
    if (typed.Length() >= MAX_LEN)
        return 'M';
    const int strength = pw_strength(typed);
    if (strength < MIN_STRENGTH)
        return 'E';
    if (strength >= 10)
        return '0';
    return static_cast<char>('0' + strength);
}

} // namespace

char login_ok(TString& typed) {
    PASSWORD_LEN = MAX_LEN;
    master_pW = typed;
    setup_charset(allowed_charS, ALLOWED_SIZE);
    if (EN_master_pw.IsEmpty())
        return judge_new(typed);
    // A longer text is never checked, so a new password above the longest cannot be
    // confirmed.
    const int n = typed.Length();
    return n >= MIN_PASSWORD_LEN && n <= PASSWORD_LEN && ok_master_pw(typed) ? 'Y' : 'F';
}

// Keys enciphered under the master password, and the master-password verifier.
#include "crypto/keys/stored_keys.h"

#include "crypto/bank/generator_bank.h"
#include "crypto/charset/character_sets.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"

// The cipher itself takes any text as key; the keys of the system are 1 to 45 characters of
// allowed_charS, and the checksums refuse anything else.
bool valid_key(const TString& key) {
    if (key.Length() < 1 || key.Length() > 45)
        return false;
    for (int i = 0; i < key.Length(); ++i)
        if (!valid_pw_char(key.Str_ptr()[i]))
            return false;
    return true;
}

namespace {

bool keyed_allowed(TString& key) {
    if (!valid_key(key))
        return false;
    setup_charset(allowed_charS, ALLOWED_SIZE);
    return init_sym_encoding(key);
}

bool transform(TString& text, TString& key, bool salt, TCipherWay way) {
    if (!keyed_allowed(key))
        return false;
    TString work(text);
    // Every caller asks only whether it worked; a table not set up the cipher logs itself.
    TString err;
    if (!scramble(work, way_letter(way), salt, err))
        return false;
    text = work;
    return true;
}

} // namespace

bool encrypt_key(TString& text, TString& key, bool salt) { return transform(text, key, salt, TCipherWay::Encipher); }

bool decrypt_key(TString& text, TString& key, bool salt) { return transform(text, key, salt, TCipherWay::Decipher); }

bool encrypt_pw(TString& pw) {
    // Four verifiers in five carry salt, so equal passwords rarely give equal verifiers.
    const bool salt = random(1, 5) >= 2;
    TString key(pw);
    return transform(EN_master_pw, key, salt, TCipherWay::Encipher);
}

bool ok_master_pw(TString& pw) {
    if (!keyed_allowed(pw))
        return false;
    TString plain(EN_master_pw);
    TString err;
    if (!scramble(plain, 'D', false, err))
        return false;
    if (plain == pw)
        return true;
    if (plain.Length() == 0)
        return false;
    // The salt's first character tells how many characters the cipher put in front.
    const int first = index_in_set(allowed_charS, ALLOWED_SIZE, plain.Str_ptr()[0]);
    if (first < 0)
        return false;
    const int salt = 1 + first * 4 / ALLOWED_SIZE;
    if (salt > plain.Length())
        return false;
    plain.Takeout(0, salt);
    return plain == pw;
}

#pragma once

// Keys kept in the records (the history's key column, the key kept while a decrypted file
// is open for viewing) are stored enciphered under the master password; the settings hold
// only the master password enciphered under itself (the verifier), never the password.

class TString;

// A key the cipher can be keyed with: 1 to 45 characters of allowed_charS.
bool valid_key(const TString& key);
// Enciphers (deciphers) text in place under key over allowed_charS, with salt when asked;
// false, text unchanged, when the cipher cannot be keyed with key.
[[nodiscard]] bool encrypt_key(TString& text, TString& key, bool salt);
[[nodiscard]] bool decrypt_key(TString& text, TString& key, bool salt);
// Turns EN_master_pw, which the caller has just set to pw, into its verifier.
[[nodiscard]] bool encrypt_pw(TString& pw);
// True when pw matches the verifier in EN_master_pw.
bool ok_master_pw(TString& pw);

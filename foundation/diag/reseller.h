#pragma once

// The seller placeholders of message texts: "*PROD", "*TEL", "*SELLER", "*WWW", "*EMAIL" and
// "*organization". A phrase in '[' ']' that holds "*WWW" or "*EMAIL" is shown without its
// brackets when the value is known and disappears when it is empty.

#include "foundation/text/tstring.h"

extern TString product_NAME;   // "*PROD"; the main window sets it, the installer never does
extern TString reseller_NAME;  // "*SELLER"
extern TString reseller_TEL;   // "*TEL"
extern TString reseller_EMAIL; // "*EMAIL"
extern TString reseller_WWW;   // "*WWW"

// The maker's own values, which the seller texts start with (settings of the deployment).
extern const char16_t* const MAKER_NAME;
extern const char16_t* const MAKER_TEL;
extern const char16_t* const MAKER_EMAIL;
extern const char16_t* const MAKER_WWW;

// A non-empty source replaces the text first; a text without '*' is then left alone.
// Otherwise every "*PROD", the first "*TEL" and "*SELLER", the bracketed "*WWW" and "*EMAIL"
// phrases and every "*organization" are filled in. Letter case counts.
void set_reseller(TString& text, const char16_t* source);
// Fills the first placeholder with the value, dropping the brackets of its phrase, or drops
// the whole phrase when the value is empty (reported when the brackets are missing).
void replace_reseller(TString& text, const char16_t* placeholder, const TString& value);

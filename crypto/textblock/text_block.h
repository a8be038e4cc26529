#pragma once

// Encrypted text blocks: a text escaped into msg_charS, compressed when that saves room,
// given a keyed checksum and the marker "A", and enciphered over the 94 characters of
// all_charS behind a three-letter header, so that it can travel through the clipboard and
// e-mail. The reader drops every character outside all_charS first, so line breaks and
// blanks that a mail program put in do no harm.
//
// Blocks under a public key (type "A") need the key wrap; until it is part of this build
// they are refused with the key wrap's failure texts.

class TString;

// type 'S' (secret key; an empty key draws a random key of 9 to 45 characters from the
// kernel) or 'A' (key = path of the public-key file). On success the text holds the block
// and the key the file key. A text whose escaped form or whose block would pass 73,000
// characters is refused, never cut.
bool encrypt_str(TString& text, TString& key, char type, bool checksum, bool salt, TString& err);
// On success the text holds the plain text and the key the file key. On failure err holds
// the reason and text and key are unchanged.
bool decrypt_str(TString& text, TString& key, TString& err);

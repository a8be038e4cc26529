#pragma once

// Key-free escaping of any text into the current character set and back. File names are
// scrubbed over url_charS before they are stored, text blocks over msg_charS before they
// are compressed and enciphered.
//
// In scrubbed text "_" starts a four-digit escape of a UTF-16 code, "~" a two-digit escape
// of a byte or a replacement letter, and (outside url_charS) a bare "|", "!", "-" or "+"
// stands for newline, carriage return, tab or blank.

class TString;

void scrub(TString& text);
// False on malformed input, which leaves the text unchanged. Nothing is reported: the text
// was just deciphered, maybe under a wrong key, and its characters would tell of the key or
// of the content. The caller words the failure.
bool unscrub(TString& text);

#pragma once

// What the copy between record files shares beyond the record-file classes: the counter
// behind the "REC#" renumbering and the two no-value markers of encoded text fields.

// Raised once per non-empty value that a "REC#" field takes during one CopyFrom; set to 0
// at the start of each.
extern int conv_counT;

// An encoded text field with no value holds one of these six-character texts: the one
// written now, and the one that files of older versions hold.
extern const char16_t* const NO_VALUE_MARK;
extern const char16_t* const OLD_NO_VALUE_MARK;

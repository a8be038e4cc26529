#pragma once

#include <string>

// A step that reports by a bool and an error text ends with one of these: its own words, and
// behind them, when the call that failed gave one, that call's reason, so the user reads what
// actually went wrong.

class TString;

// Appends text to err; false.
bool fail(TString& err, const char16_t* text);
// Appends text and, when reason is not empty, ": " and the reason; false.
bool fail(TString& err, const char16_t* text, const TString& reason);
// Appends, on a line of its own below what was said, the reason a call of the system gave
// (UTF-8, as the system's texts and file names come); nothing when it gave none.
TString& append_reason(TString& text, const std::string& reason);
// The system's own words at the end of a failed call's reason ("cannot rename a to b: File
// exists" gives "File exists"), for a text that names the file itself; the whole reason when
// it has no such end.
std::string system_words(const std::string& reason);

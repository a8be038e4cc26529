#pragma once

// Paths cross to the platform layer as UTF-8, the form Linux file names take.

#include <string>

class TString;

std::string native_path(const char16_t* path);
std::string native_path(const TString& path);
// Appends a UTF-8 text (a file name from the platform) to a wide text.
TString& append_native(TString& out, const std::string& text);
// Appends a file name from the platform as a message shows it: its bytes that are no UTF-8
// are written out (\xE9), so the message names that very file.
TString& append_shown(TString& out, const std::string& name);

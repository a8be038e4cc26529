#pragma once

// Paths cross to the platform layer as UTF-8, the form Linux file names take.

#include <string>

class TString;

std::string native_path(const char16_t* path);
std::string native_path(const TString& path);
// Appends a UTF-8 text (a file name from the platform) to a wide text.
TString& append_native(TString& out, const std::string& text);

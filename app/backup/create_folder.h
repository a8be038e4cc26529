#pragma once

#include <string>

// Making one folder of a backup: the folder the user chose, or the dated one inside it. A
// backup holds keys and records, so a folder it makes is its owner's alone.

// 'Y' made (mode 0700), 'E' it existed already (left as it is), '?' it could not be made
// (why, when given, gets the system's reason).
char create_folder(const char16_t* path, std::string* why = nullptr);

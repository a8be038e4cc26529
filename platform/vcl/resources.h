#pragma once

// The program's resources, embedded at build time from resources/: form layouts
// ("forms/<class>.txt") and string tables ("strings/*.txt"), found by their path there.

#include <string>
#include <vector>

#include "platform/vcl/vcl_types.h"

// The bytes of an embedded file; null when there is none of that name.
const std::string* find_resource(const String& name);
std::vector<String> resource_names();

// The string resource with this id, as LoadString gives it: at most max - 1 characters are
// copied and terminated; the result is the number copied, 0 for a missing (or empty) one.
int load_resource_string(unsigned id, char16_t* buffer, int max);
bool has_resource_string(unsigned id);

// A string table's text: lines of `<id> "<text>"`, where \n, \t, \" and \\ stand for a line
// break, a tab, a double quote and a backslash; blank lines and lines starting with # are
// passed over. False with the line's number for a malformed line or an id given twice.
bool parse_string_table(const std::string& text, std::vector<std::pair<unsigned, String>>& entries, String& error);

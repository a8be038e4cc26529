#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A path goes into a line of the work journal with '%', tabs and line feeds escaped, so that no
// name can end a line or run into the next field of it.
std::string journal_escaped(const std::string& path);
std::string journal_unescaped(const std::string& text);

// The decimal number at AT in a journal line, which a space must follow: true with VALUE read
// and AT past the space; false, with AT as it was, for a line that has no number there.
bool read_journal_number(const std::string& line, size_t& at, uint64_t& value);

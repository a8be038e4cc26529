#pragma once

#include <string>

// A path goes into a line of the work journal with '%', tabs and line feeds escaped, so that no
// name can end a line or run into the next field of it.
std::string journal_escaped(const std::string& path);
std::string journal_unescaped(const std::string& text);

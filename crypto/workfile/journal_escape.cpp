/*
 * Escapes a path for one journal line and restores it, and reads the numbers before the paths; a
 * line must be split at its raw tabs before its fields are unescaped.
 */
#include "crypto/workfile/journal_escape.h"

#include <cstdlib>

std::string journal_escaped(const std::string& path) {
    std::string out;
    for (const char c : path) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\t')
            out += "%09"; // the tab parts the paths of a line that has more than one
        else
            out += c;
    }
    return out;
}

std::string journal_unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // One pass, never rescanned: "%2509" gives "%09", not a tab. A '%' that starts none of the
        // three codes is copied as it is.
        if (text[i] == '%' && text.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else if (text[i] == '%' && text.compare(i, 3, "%0A") == 0) {
            out += '\n';
            i += 2;
        } else if (text[i] == '%' && text.compare(i, 3, "%09") == 0) {
            out += '\t';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool read_journal_number(const std::string& line, size_t& at, uint64_t& value) {
    char* end = nullptr;
    // VALUE is overwritten even when false is returned.
    value = std::strtoull(line.c_str() + at, &end, 10);
    if (end == line.c_str() + at || *end != ' ')
        return false;
    // From 0 in "12 7", AT becomes 3.
    at = static_cast<size_t>(end - line.c_str()) + 1;
    return true;
}

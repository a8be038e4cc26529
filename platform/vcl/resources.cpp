/*
 * Serves the files embedded in the program by name, and numbered strings parsed from those whose
 * names begin with "strings/". Both tables are built on first use, the strings from the files, and
 * never change afterwards, so a pointer from find_resource stays good while the program runs.
 * parse_string_table keeps no state of its own and can be run on any text.
 */
#include "platform/vcl/resources.h"

#include <map>
#include <mutex>

#include "platform/vcl/text_convert.h"

// Written by the build from resources/ (see embed_resources.cmake).
struct TEmbeddedFile {
    const char* name;
    const unsigned char* data;
    unsigned long size;
};
extern const TEmbeddedFile embedded_fileS[];
extern const unsigned long embedded_file_counT;

namespace {

const std::map<String, std::string>& files() {
    static const std::map<String, std::string> table = [] {
        std::map<String, std::string> t;
        for (unsigned long i = 0; i < embedded_file_counT; ++i) {
            const TEmbeddedFile& f = embedded_fileS[i];
            // The size is passed along so that binary files keep their zero bytes.
            t[from_utf8(f.name)] = std::string(reinterpret_cast<const char*>(f.data), f.size);
        }
        return t;
    }();
    return table;
}

const std::map<unsigned, String>& strings() {
    static const std::map<unsigned, String> table = [] {
        std::map<unsigned, String> t;
        for (const auto& [name, text] : files()) {
            if (name.rfind(u"strings/", 0) != 0)
                continue;
            std::vector<std::pair<unsigned, String>> entries;
            String error;
            // The build checks every table (the resource tests parse them all), so a bad
            // line here only loses that table's later entries.
            parse_string_table(text, entries, error);
            // emplace keeps the first entry: when two tables give the same id, the one whose file
            // name sorts first wins.
            for (auto& [id, s] : entries)
                t.emplace(id, std::move(s));
        }
        return t;
    }();
    return table;
}

} // namespace

const std::string* find_resource(const String& name) {
    auto it = files().find(name);
    return it == files().end() ? nullptr : &it->second;
}

std::vector<String> resource_names() {
    std::vector<String> out;
    for (const auto& [name, text] : files())
        out.push_back(name);
    return out;
}

int load_resource_string(unsigned id, char16_t* buffer, int max) {
    if (!buffer || max <= 0)
        return 0;
    // Ended before the lookup, so an unknown id leaves an empty text rather than the buffer's old
    // contents.
    buffer[0] = 0;
    auto it = strings().find(id);
    if (it == strings().end())
        return 0;
    // max counts the closing zero: a text of 10 units with max 8 gives 7 units, the zero at
    // buffer[7] and a result of 7.
    const int n = std::min<int>(static_cast<int>(it->second.size()), max - 1);
    std::copy_n(it->second.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

// Tells an unknown id from an empty text, for both of which load_resource_string returns 0.
bool has_resource_string(unsigned id) { return strings().count(id) != 0; }

// Entries are appended as lines are read, so after a failure those from the lines before the bad
// one remain; error is written only on failure.
bool parse_string_table(const std::string& text, std::vector<std::pair<unsigned, String>>& entries, String& error) {
    std::map<unsigned, bool> seen;
    size_t pos = 0;
    int line_no = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline runs to the end of the text; pos then lands past it and
        // ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#')
            continue;
        const String where = u"line " + to_string16(line_no);
        unsigned id = 0;
        const size_t digits = i;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9')
            id = id * 10 + static_cast<unsigned>(line[i++] - '0');
        if (i == digits || id > 65535) {
            error = where + u": an id of 0 to 65535 must come first";
            return false;
        }
        // Blanks between id and quote are optional. A line holding only an id gives npos here and
        // is refused.
        i = line.find_first_not_of(" \t", i);
        if (i == std::string::npos || line[i] != '"') {
            error = where + u": the text must be in double quotes";
            return false;
        }
        std::string bytes;
        bool closed = false;
        for (++i; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                closed = true;
                ++i;
                break;
            }
            if (c == '\\' && i + 1 < line.size()) {
                const char e = line[++i];
                bytes += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                bytes += c;
            }
        }
        // i is now just past the closing quote. Only blanks may follow: 12 "OK" # note is refused,
        // since # starts a comment only at the head of a line.
        if (!closed || line.find_first_not_of(" \t", i) != std::string::npos) {
            error = where + u": the closing double quote must end the line";
            return false;
        }
        if (seen[id]) {
            error = where + u": id " + to_string16(id) + u" is given twice";
            return false;
        }
        seen[id] = true;
        // Converted only once the text is whole, because the loop above takes single bytes and a
        // UTF-8 character may span several.
        entries.emplace_back(id, from_utf8(bytes));
    }
    return true;
}

/*
 * Builds the bulk operations of a line list out of the virtual Count, Strings, Insert and Clear,
 * so a derived list supplies only its storage. Bulk changes run between BeginUpdate and EndUpdate,
 * which lets a visible list refresh once at the end. TStringList is the variant that stores its
 * lines in a vector.
 */
#include "platform/vcl/tstrings.h"

#include "platform/vcl/text_convert.h"

std::vector<String> split_lines(const String& text) {
    std::vector<String> lines;
    String line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.push_back(line);
            line.clear();
            // Takes CR LF as one break: "a\r\n\nb" gives "a", an empty line and "b".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            line += c;
        }
    }
    // Only an unfinished last line is left here, so empty text gives no lines at all.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void TStrings::check_index(int index, int count) const {
    if (index < 0 || index >= count)
        throw Exception(u"List index out of bounds (" + to_string16(index) + u")");
}

int TStrings::Add(const String& text) {
    const int index = Count();
    Insert(index, text);
    return index;
}

int TStrings::IndexOf(const String& text) const {
    for (int i = 0; i < Count(); ++i)
        if (same_text_ignoring_case(Strings(i), text))
            return i;
    return -1;
}

String TStrings::Text() const {
    String out;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            out += u"\r\n";
        out += Strings(i);
    }
    return out;
}

void TStrings::SetText(const String& text) {
    BeginUpdate();
    Clear();
    for (const String& line : split_lines(text))
        Add(line);
    EndUpdate();
}

void TStrings::Assign(const TStrings& other) {
    // Without this check, Clear would empty the source before it is copied.
    if (&other == this)
        return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < other.Count(); ++i)
        Add(other.Strings(i));
    EndUpdate();
}

void TStrings::AddStrings(const std::vector<String>& lines) {
    BeginUpdate();
    for (const String& line : lines)
        Add(line);
    EndUpdate();
}

void TStrings::EndUpdate() {
    // Nested updates notify only when the outermost one ends, and a surplus call at zero does
    // nothing.
    if (update_count_ > 0 && --update_count_ == 0)
        UpdatingEnded();
}

String TStringList::Strings(int index) const {
    check_index(index, Count());
    return lines_[static_cast<size_t>(index)];
}

void TStringList::SetStrings(int index, const String& text) {
    check_index(index, Count());
    lines_[static_cast<size_t>(index)] = text;
}

void TStringList::Insert(int index, const String& text) {
    // An index equal to Count() is allowed, unlike in check_index, because Add appends that way.
    if (index < 0 || index > Count())
        throw Exception(u"List index out of bounds (" + to_string16(index) + u")");
    lines_.insert(lines_.begin() + index, text);
}

void TStringList::Delete(int index) {
    check_index(index, Count());
    lines_.erase(lines_.begin() + index);
}

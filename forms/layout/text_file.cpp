/*
 * Turns positioned items into a text file that is only ever written forwards. Add first breaks
 * lines until it reaches the item's line, then places the text across by the delimiter: blanks up
 * to its column, commas up to its tab stop, or quoted fields split at semicolons. Items should
 * therefore arrive top to bottom and left to right. The line and column reached are shared by
 * StartPage and Add, while the tab stops and the row count carry over from page to page.
 */
#include "forms/layout/text_file.h"

#include "forms/text/layout_measures.h"
#include "foundation/text/char_utils.h"

namespace {

int sub_cat_colon(const TString& text) {
    const int n = text.Length();
    const char16_t* s = text.Str_ptr();
    // Only the first colon after index 0 decides: "Note: a:b" is no sub-category, since a blank
    // follows its first colon.
    for (int i = 1; s && i < n; ++i)
        if (s[i] == u':')
            return s[i - 1] != u' ' && i + 1 < n && s[i + 1] != u' ' ? i : -1;
    return -1;
}

// A blank after the colon of a sub-category, so that "Food:Meat" reads "Food: Meat".
void open_sub_cat(TString& text) {
    const int at = sub_cat_colon(text);
    if (at > 0)
        text.Insert(u' ', at + 1);
}

int count_of(const TString& text, char16_t c) {
    int n = 0;
    for (int i = 0; i < text.Length(); ++i)
        n += text.Str_ptr()[i] == c;
    return n;
}

} // namespace

bool is_dashes(const char16_t* text) {
    if (!text)
        return false;
    int marks = 0;
    for (const char16_t* p = text; *p; ++p) {
        if (*p == u'*' || *p == u'-' || *p == u'=' || *p == u'_')
            ++marks;
        else if (!is_ws(*p))
            return false;
    }
    return marks > 10;
}

bool is_sub_cat(const TString& text) { return sub_cat_colon(text) > 0; }

// The fallback of 12 avoids a division by zero when CHAR_W is not set yet. With CHAR_W at 8 a line
// holds 125 characters. The value is fixed here and does not follow later changes of CHAR_W.
TTextFile::TTextFile(char16_t delimiter_in, bool page_breaks_in)
    : delimiter(delimiter_in), page_breaks(page_breaks_in), line_chars(1000 / (CHAR_W > 0 ? CHAR_W : 12)) {}

TTextFile::~TTextFile() { Close(); }

bool TTextFile::Open(const char16_t* name, bool append) {
    return TDiskFile::Open(name, append ? u"a+t" : u"w+t", "TTextFile::Open");
}

// Having no stream counts as success, so the destructor can call this for a file that was never
// opened.
bool TTextFile::Close() { return !Has_stream() || TDiskFile::Close("TTextFile::Close"); }

// Writes any single character, the form feed included. Callers keep line and column up to date
// themselves.
bool TTextFile::new_line(char16_t c) {
    const char16_t s[2] = {c, 0};
    return Put_line(s);
}

void TTextFile::StartPage(int first_line) {
    if (first_line >= 2)
        line = first_line - 1;
    ++page;
    if (page == 1)
        return;
    new_line(u'\n');
    if (page_breaks) {
        if (delimiter == u',' || delimiter == u';')
            Put_line(u"\n\n");
        else
            new_line(u'\f');
    }
    line = column = 1;
}

int TTextFile::FindTab(int pos, bool reset) {
    if (reset) {
        tab_stops.Stretch(0);
        // Column 1 gets a stop of its own, so a first item at 20 gives the stops 1 and 20, and its
        // field is the second.
        if (pos > 1)
            tab_stops.Add(1);
        tab_stops.Add(pos);
        return tab_stops.Num_ele();
    }
    const int n = tab_stops.Num_ele();
    for (int i = 1; i <= n; ++i) {
        const int stop = tab_stops[i];
        // Positions at most one cell apart share a stop.
        if (pos - stop < 2 && stop - pos < 2)
            return i;
        if (stop > pos) {
            // Inserting before the first larger stop keeps the list ascending, but moves the later
            // ones up: with 1, 20, 40 a position of 30 becomes stop 3 and 40 becomes stop 4. Rows
            // already written keep their old fields.
            tab_stops.Insert(pos, i);
            return i;
        }
    }
    tab_stops.Add(pos);
    return tab_stops.Num_ele();
}

void TTextFile::add_fields(TString& out, const TString& text) {
    TString field;
    bool first = true;
    auto flush = [&] {
        open_sub_cat(field);
        if (!first)
            out << u',';
        out << u'"' << field << u'"';
        field = u"";
        first = false;
    };
    for (int i = 0; i < text.Length(); ++i) {
        const char16_t c = text.Str_ptr()[i];
        if (c == u';')
            flush();
        else
            field << c;
    }
    // The part after the last ';' has no mark to end it; "a;b" gives "a","b".
    flush();
}

bool TTextFile::Add(const char16_t* text_in, int col, int line_in, int width, int pos) {
    TString text(text_in);
    if (!text.IsAny())
        return true;
    // Remembered before the line breaks, so that the comma branch can tell whether this item
    // starts a new row.
    const int entry_line = line;
    bool ok = true;
    while (line < line_in) {
        ok = new_line(u'\n') && ok;
        column = 1;
        ++line;
    }
    TString out;
    if (delimiter == u' ') {
        int start = col;
        // Keeps at least one blank between neighbours: with column at 12 and an item meant for 10,
        // writing starts at 13.
        if (column >= 2 && start < column + 1)
            start = column + 1;
        while (column < start) {
            out << u' ';
            ++column;
        }
        column += width;
    } else if (delimiter == u',') {
        // A row with a single item, such as a title, does not settle the stops: the next row sets
        // row_items to 1 and FindTab starts over. After a row of two or more it becomes -1 and the
        // list is no longer rebuilt, though unmatched positions still add stops.
        if (row_items >= 0) {
            if (line == entry_line)
                ++row_items;
            else
                row_items = row_items >= 2 ? -1 : 1;
        }
        const int tab = FindTab(pos, row_items == 1);
        while (column < tab) {
            out << u',';
            ++column;
        }
        out << u'"';
    }
    if (delimiter == u';' && count_of(text, u';') > count_of(text, u',')) {
        add_fields(out, text);
    } else {
        open_sub_cat(text);
        // Only rules are cut, from their end; other long texts are written whole.
        if (text.Length() > line_chars && is_dashes(text.Str_ptr()))
            text.Remove(text.Length() - line_chars);
        out << text;
        if (delimiter == u',')
            out << u'"';
    }
    return Put_line(out.Str_ptr()) && ok;
}

#pragma once

// TTextFile: a laid-out page written as plain text. Each item arrives with its line and its
// column in character cells; the file pads with blanks, or writes comma-separated fields
// whose columns are found from the items' positions (the tab stops), or splits texts at
// semicolons into quoted fields.

#include "foundation/files/disk_file.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"

class TTextFile : public TDiskFile {
public:
    TTextFile(char16_t delimiter, bool page_breaks);
    ~TTextFile();

    // "a+t" when appending, else "w+t": a new file is written as UTF-8 with its mark.
    bool Open(const char16_t* name, bool append);
    bool Close();
    void StartPage(int first_line);
    // The 1-based index of the tab stop for the anchor column pos.
    int FindTab(int pos, bool reset);
    // Writes one item; false only when the write fails.
    bool Add(const char16_t* text, int col, int line, int width, int pos);

    // ---- where the writing stands: the page begun last (0 before the first), the line and
    // the column the next item goes to, 1-based
    int Page() const { return page; }
    int Line() const { return line; }
    int Column() const { return column; }
    // The widest line in character cells: a longer rule is cut to it.
    int LineChars() const { return line_chars; }
    // The tab stops found so far, left to right, as anchor columns (1-based index).
    int TabStopCount() const { return tab_stops.Num_ele(); }
    int TabStop(int i) const { return const_cast<TListN<int>&>(tab_stops)[i]; }

private:
    int page = 0;
    int line = 1;
    int column = 1;
    int row_items = 0; // items of the line while the stops are chosen; -1 once they are fixed
    char16_t delimiter;
    bool page_breaks;
    int line_chars;
    TListN<int> tab_stops{"TabStop"};

    bool new_line(char16_t c);
    void add_fields(TString& out, const TString& text);
};

// Only the marks "*", "-", "=", "_" and white space, with more than 10 marks.
bool is_dashes(const char16_t* text);
// A ':' after a non-blank character and before a non-blank one (a category and its part).
bool is_sub_cat(const TString& text);

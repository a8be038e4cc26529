/*
 * Picks a name for a dump file and puts texts into it, at the end or at a given position. The name
 * is shared through TOO_LONG_FILE, so set_too_long has to run before the other two have a file to
 * open.
 */
#include "foundation/files/too_long_file.h"

#include "foundation/files/disk_file.h"
#include "foundation/files/file_utils.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"

// Tries too_long.txt, too_long1.txt, too_long2.txt and so on, and takes the first name not in use;
// only the name is settled here.
void set_too_long() {
    for (int k = 0;; ++k) {
        TString name(u"too_long");
        if (k > 0)
            name << k;
        name << u".txt";
        if (!file_exists(name.Str_ptr())) {
            TOO_LONG_FILE = name;
            return;
        }
    }
}

void append_too_long_file(const char16_t* text) {
    TDiskFile file;
    if (!file.Open(TOO_LONG_FILE.Str_ptr(), u"at"))
        return;
    TString line(text ? text : u"");
    line << u"\r\n";
    file.Put_line(line.Str_ptr());
    file.Close();
}

void insert_too_long(const char16_t* text, long pos) {
    if (TOO_LONG_FILE.IsEmpty())
        return;
    TDiskFile file;
    if (!file.Open(TOO_LONG_FILE.Str_ptr(), u"r+t"))
        return;
    if (!file.Set_pos(pos))
        return;
    // A file cannot grow in the middle, so everything from pos on is held here and written again
    // behind the new entry.
    TListN<TString> lines("lines");
    char16_t buf[LINE_BUFFER_MAX];
    while (file.Get_line(buf, LINE_BUFFER_MAX)) {
        // The reader hands each line over with a line feed; it is written back with the
        // file's own line end, once.
        TString line(buf);
        if (line.Length() > 0 && line.Str_ptr()[line.Length() - 1] == u'\n')
            line.Truncate(line.Length() - 1);
        line << u"\r\n";
        lines.Add(line);
    }
    // Reading has moved the position to the end; without going back, the entry would land behind
    // the old lines.
    if (!file.Set_pos(pos))
        return;
    TString entry;
    if (pos >= 4)
        entry << u"\r\n";
    entry << u"ID: " << (text ? text : u"") << u"\r\n";
    file.Put_line(entry.Str_ptr());
    for (int i = lines.Lower(); i <= lines.Upper(); ++i)
        file.Put_line(lines[i].Str_ptr());
    file.Close();
}

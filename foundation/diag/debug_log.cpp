/*
 * Turns each report into one UTF-8 entry and appends it to the log file. append_debug builds the
 * whole entry in memory, the stamp in the main program and then the text, and hands it over in a
 * single append. Notes of the platform layer take the same path once use_debug_log_for_layer_notes
 * has set the sink.
 */
#include "foundation/diag/debug_log.h"

#include <string>

#include "foundation/build_variant.h"
#include "foundation/dates/date_text.h"
#include "foundation/dates/date_time.h"
#include "foundation/text/text_primitives.h"
#include "foundation/text/tstring.h"
#include "foundation/text/utf_codec.h"
#include "platform/os/append_file.h"
#include "platform/os/layer_notes.h"
#include "platform/os/utf.h"

const char16_t* const DEBUG_TXT = u"Debug.txt";

namespace {

// Encodes twice: a call without a buffer gives the size to grow by, and the second writes behind
// what out already holds.
void add_utf8(std::string& out, const char16_t* text, int n) {
    if (n <= 0)
        return;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(utf::encode_utf8(text, n, nullptr)));
    utf::encode_utf8(text, n, out.data() + start);
}

void add_utf8(std::string& out, const TString& text) { add_utf8(out, text.Str_ptr(), text.Length()); }

// The layer hands over UTF-8 while append_debug takes UTF-16, so the note is converted here and
// back again on its way to the file.
void note_from_layer(const std::string& text) {
    const std::u16string entry = plat::os::from_utf8(text);
    append_debug(entry.c_str());
}

} // namespace

void append_debug(const char16_t* text) {
    std::string entry;
    // Counted as every length is counted, so an over-long text is reported first.
    const bool on_own_line = text && str_len(text) >= 3;
    if (!is_installer_build()) {
        TString stamp;
        append_today(stamp);
        stamp << u"  ";
        append_now(stamp);
        if (on_own_line)
            stamp << u'\n';
        stamp << u"   ";
        add_utf8(entry, stamp);
    }
    // The text itself goes in whole, past the cap of a TString.
    add_utf8(entry, text, text_length(text));
    entry += '\n';
    const std::u16string name(DEBUG_TXT);
    std::string path;
    add_utf8(path, name.c_str(), static_cast<int>(name.size()));
    (void)plat::os::append_file(path, entry);
}

void use_debug_log_for_layer_notes() { (void)plat::os::set_layer_note_sink(note_from_layer); }

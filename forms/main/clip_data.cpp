/*
 * Reads the clipboard as text one format at a time. clip_data gets the raw bytes through readeR, a
 * replaceable function pointer, and append_data turns them into UTF-16. clip_format_text and
 * is_clip_ok build on clip_data, so they also read through readeR, while presence checks and plain
 * text go straight to Clipboard().
 */
#include "forms/main/clip_data.h"

#include <cstring>
#include <exception>

#include "foundation/diag/messages.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/text_convert.h"
#include "platform/vcl/tscreen.h"

namespace {

bool clipboard_read(unsigned format, std::vector<unsigned char>& data) { return Clipboard()->FormatData(format, data); }

TClipReader readeR = clipboard_read;
[[maybe_unused]] const bool reader_reset = plat::os::keep_initial(readeR);

void tell_failure(const String& message) {
    const String text = u"Paste Exception: " + message;
    info_box(text.c_str(), nullptr);
}

// Appends the data up to its first NUL (or its end).
void append_data(TString& out, unsigned format, const std::vector<unsigned char>& data) {
    String text;
    if (format == CF_TEXT || format == CF_OEMTEXT) {
        for (unsigned char byte : data) {
            if (byte == 0)
                break;
            text.push_back(static_cast<char16_t>(byte));
        }
    } else {
        // Stopping at i + 1 drops an odd last byte: 5 bytes give two units. The memcpy avoids
        // reading a char16_t from memory that may not be aligned for it.
        for (size_t i = 0; i + 1 < data.size(); i += 2) {
            char16_t unit = 0;
            std::memcpy(&unit, &data[i], sizeof unit);
            if (unit == 0)
                break;
            text.push_back(unit);
        }
    }
    if (!text.empty())
        out << text.c_str();
}

} // namespace

void clip_format_text(TString& out) {
    // Text already in out on entry stops all three reads.
    for (unsigned format : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT})
        if (out.IsEmpty())
            clip_data(out, format);
}

void set_clip_reader(TClipReader reader) { readeR = reader ? reader : clipboard_read; }

bool clip_data(TString& out, unsigned format) {
    if (!Clipboard()->HasFormat(format))
        return false;
    try {
        std::vector<unsigned char> data;
        if (readeR(format, data))
            append_data(out, format, data);
    } catch (const Exception& e) {
        tell_failure(e.Message);
    } catch (const std::exception& e) {
        tell_failure(from_utf8(e.what()));
    }
    return true;
}

bool is_clip_ok() {
    if (!Clipboard()->AsText().empty())
        return true;
    TString text;
    clip_format_text(text);
    if (text.IsAny())
        return false;
    // Writing comes last because it changes the clipboard, so it is reached only when no read
    // found text.
    Clipboard()->SetAsText(u"Clipboard");
    return !Clipboard()->AsText().empty();
}

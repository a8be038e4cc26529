#pragma once

// Reading the clipboard's text in a given format, and a check that the clipboard can be used.

#include <vector>

#include "foundation/text/tstring.h"

// Adds the clipboard's content in that format to out. CF_TEXT and CF_OEMTEXT are read byte
// by byte as Latin-1; every other format is taken to be UTF-16. False when the clipboard holds
// nothing of the format; true otherwise, also when the data could not be read (nothing is
// appended) or reading it failed (the user is told).
bool clip_data(TString& out, unsigned format);
// The text formats CF_TEXT, CF_OEMTEXT and CF_UNICODETEXT, each tried while the text is
// still empty: what the plain text read of the clipboard may miss.
void clip_format_text(TString& out);
// Whether the clipboard delivers text: its plain text, else the three text formats; when
// the formats hold text the plain read misses, false; when they hold none, "Clipboard" is
// written and must read back.
bool is_clip_ok();

// Tests: reads the data of a format in place of the clipboard (false: it cannot be read);
// null restores the clipboard's own read.
using TClipReader = bool (*)(unsigned format, std::vector<unsigned char>& data);
void set_clip_reader(TClipReader reader);

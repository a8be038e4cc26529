#pragma once

// Names of files derived from another file (an encrypted ".zve" file, a temporary ZIP
// archive, a compressed ".zvc" file) and the way back. The source's extension is folded
// into the name so that the derived name carries only the new suffix:
//   /docs/report.pdf  + "zve"  ->  /docs/report_pdf.zve  ->  /docs/report.pdf
//   /docs/Photos/     + "zip"  ->  /docs/Photos.zip      ->  /docs/Photos (folder)

class TString;

// Rewrites path in place; always true.
bool change_suffix(TString& path, const char* suffix);
// Rewrites path in place; false after telling the user what form was expected (path then
// keeps the cut of its suffix).
bool orig_suffix(TString& path, bool is_file);
// The same without telling the user (for callers that word their own notice).
bool orig_suffix_quiet(TString& path, bool is_file);

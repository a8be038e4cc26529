#pragma once

// The package as the copy sees it: the folder it was unpacked into and the kind of entry.

class TString;

// The installer's own folder, with a trailing '/': the manifest's entries are relative to it.
TString package_folder();
// Whether the installer runs from temporary space (the uninstaller's temporary copy).
bool runs_in_temp();
// Whether the entry is the help folder, which is copied as a whole.
bool is_help_entry(const TString& entry);

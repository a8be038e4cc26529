#pragma once

// Plain text that a run of the container or the ZIP step leaves behind (a work archive, a
// half-written output, an unpacked file that was refused) must never stay on disk unseen.
// It goes through the secure erase; when that cannot overwrite it (a write refused, the file
// not openable), it is removed all the same, the removal is logged with the file's name, and
// the caller tells the user that a clear-text copy may still be readable on the disk.

class TString;

namespace plat::os {
struct TFolderEntry;
} // namespace plat::os

// True when the file or folder was erased, or was not there. False when it could only be
// removed or not even that: `told` then has a line for the user appended (the name only,
// never content).
bool erase_plain(const TString& path, TString& told);
// The same for the entry met in a folder held by its descriptor (what an unpacking made in a
// folder of its own): never reached by a path.
bool erase_plain_entry(const plat::os::TFolderEntry& entry, TString& told);
// As erase_plain; what is to be told goes on a line of its own behind `told` when given, else
// into an "Info:" box.
void erase_plain_or_tell(const TString& path, TString* told = nullptr);
// Appends the told lines behind text (an error, or lines told before) on a line of their own.
void add_told(TString& text, const TString& told);
// The line for a file that could not be overwritten before it was removed.
void tell_not_overwritten(TString& told, const TString& path, bool removed);
// The line for a file that was overwritten but stays under the name it was renamed to.
void tell_not_removed(TString& told, const TString& path);

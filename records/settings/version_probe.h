#pragma once

// The version of an installed program: its settings record's VERSION_NUM, failing that the
// version text that follows a marker inside the executable.

class TDiskFile;

// 0 when neither gives a version.
float version_num(const char16_t* path, const char16_t* marker = nullptr);

// Opens `path` in `file` and searches it for the marker followed by a NUL byte ("*" in the
// marker matches any byte); true with the file just behind it. A marker that starts with a
// digit is searched from 30 % of the file on, letters of the file being passed over. The
// file stays open for the caller.
bool file_contains(TDiskFile& file, const char16_t* path, const char16_t* marker, const char16_t* mode);

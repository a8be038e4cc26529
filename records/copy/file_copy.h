#pragma once

// Copying one file safely, and the reports shared by the record-file copy routines.

#include <cstdint>

// Called after every block with that block's byte count; false stops the copy.
using TCopyProgress = bool (*)(int32_t bytes);

// Copies src to dest. An existing dest is replaced only by a complete copy; a failed or
// stopped copy leaves dest as it was. A copy stopped by `progress` still answers true.
// dest then carries the source's access and modification times.
bool copy_file(const char16_t* dest, const char16_t* src, TCopyProgress progress);

// Whether the path names a record file by its suffix; a wrong one is reported as a program
// problem.
bool is_phf(const char16_t* path);

// Tells the user that the file could not be deleted in that function, with the last error.
void delete_msg(const char16_t* path, const char* where);

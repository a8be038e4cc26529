#pragma once

// Carrying the records of one record file into another: bringing a file to the layout of
// a template (convert_data), and writing a file's records into another file's place,
// converted or as a backup copy with the passwords blanked, optionally splitting the
// source (copy_data).

#include "records/copy/file_copy.h"

class TPhysicalFile;

// Run by each conversion so that the destination file keeps its own version number.
extern const char* COMMON_CONVERSION;
// The program's own field renames, appended after COMMON_CONVERSION (none in this program).
extern const char* SPECIFIC_CONVERSION;
// The temporary converted file, made in the destination's folder.
extern const char16_t* const NEWFILE_PHF;
extern const char16_t* const IN_USE;
extern const char16_t* const CHK_MEDIA;
// The filter the split of copy_data hands to keep_record; none by default.
extern bool (*copy_recorD)(TPhysicalFile&);

// 1 converted or copied, 0 failed, -1 one of the names is not a record file. `check`, when
// given, sees the template's copy and may refuse it.
signed char convert_data(const char16_t* dest, const char16_t* src, TCopyProgress progress,
                         TCopyCheck* check = nullptr);
// 1 done, 0 failed or src missing, -1 not record files. Mode 'B' makes a backup copy in
// src's layout with the stored passwords reduced to the no-value marker.
signed char copy_data(const char16_t* dest, const char16_t* src, char mode, TCopyProgress progress,
                      bool (*keep)(TPhysicalFile&), bool split);
// The opposite of copy_recorD for the current record; true when there is none.
bool keep_record(TPhysicalFile& file);

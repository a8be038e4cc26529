#pragma once

// Rewriting a record file after a merge: its records are copied into a fresh file of a
// given layout, their field values converted through value maps and their references to
// records of the merged keyed file moved to the keys and record numbers those records got.

#include "foundation/lists/tlistr.h"
#include "records/valuemap/conv_info.h"

class TKeyInfo;
class TPhysicalFile;
class TString;

// The fields through which a record links two records of the keyed file.
inline constexpr const char* FROM_KEY_FIELD = "FROM_DONOR#";
inline constexpr const char* FROM_NUM_FIELD = "FROM_REC#";
inline constexpr const char* TO_KEY_FIELD = "TO_DONOR#";
inline constexpr const char* TO_NUM_FIELD = "TO_REC#";

// dest takes the place of any file of that name only once the new file is complete: on
// every failure the old dest is left as it was. False when src cannot be read, the new
// file cannot be made, filled or put in place, or when the file has neither the linking
// fields nor the key field of keys (dest then holds an unconverted copy of src's records).
bool copy_convert_file(TString& dest, TString& src, TPhysicalFile& layout, TListR<TConvInfo>& entries, TKeyInfo& keys);

#pragma once

// Merging the records of one record file into another of the same kind. Records the
// destination already holds (the same values in the key fields) stay as they are; the
// others are appended. When keys.renumber is set the file is a keyed file: an appended
// record gets the next free key of its prefix in the destination, and every record whose
// key or record number differs there is noted in keys, so that files referring to these
// records can be converted afterwards (copy_convert_file).

class TKeyInfo;

// fields: the comma-separated key fields that identify a record.
// Result: the number of records appended; -1 when a name is not a record file's, a file
// cannot be opened, no free key is left, a record cannot be looked up or an append fails
// (records appended before stay in dest); 0 when the key index cannot be built.
int copy_new_data(const char16_t* dest, const char16_t* src, TKeyInfo& keys, const char* fields);

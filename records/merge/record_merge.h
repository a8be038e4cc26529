#pragma once

// Adds what one record file has to another of its kind. A record whose key fields match one already
// in the destination is left alone; the rest go on the end. When keys.renumber is set the file is a
// keyed file: an appended record gets the next free key of its prefix in the destination, and every
// record whose key or record number differs there is noted in keys, so that files referring to
// these records can be converted afterwards (copy_convert_file).

class TKeyInfo;

// fields: the comma-separated key fields that identify a record.
// Result: the number of records appended; -1 when a name is not a record file's, a file
// cannot be opened, no free key is left, a record cannot be looked up or an append fails
// (records appended before stay in dest); 0 when the key index cannot be built.
int copy_new_data(const char16_t* dest, const char16_t* src, TKeyInfo& keys, const char* fields);

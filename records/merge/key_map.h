#pragma once

// Keys of keyed record files and the map of keys that a merge changed.
//
// A key is three letters (the prefix, taken from a name) followed by a number from 1 to 999
// written right-aligned in three characters and padded with blanks ("SMI  7"). When records
// of one file are merged into another, a record whose key is taken there gets the next free
// number of its prefix, or of the prefixes after it. A TKeyInfo records each new key and
// record number, for the files that point at those records to be brought in line.

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "records/sys_long.h"

class TPhysicalFile;

// The largest number of one prefix, and the number of prefixes (27 cubed: each of the three
// characters is a letter A to Z in either case, or anything else).
inline constexpr int MAX_KEY_NUMBER = 999;
inline constexpr int NUM_KEY_PREFIXES = 19683;

// For each prefix index, the highest number a key of that prefix uses in the file that
// init_keys read.
extern TListN<int> num_parT;

class TKeyInfo {
public:
    TKeyInfo(const char* key_field_name, const char* num_field_name);

    // Notes that the record with source_key is dest_record in the destination, keyed dest_key.
    void Add(TString& source_key, TString& dest_key, TLong dest_record);
    // Lists the changed keys in an information box.
    void Show();

    const char* key_field;
    const char* num_field;
    // Entry i of each list describes one moved record.
    TListN<TString> SourceKey{"SourceKey"};
    TListN<TString> DestKey{"DestKey"};
    TListN<TLong> DestRecordNum{"DestRecordNum"};
    // True: the merged file is the keyed file itself and its keys are renumbered. False: the
    // file only refers to records of a keyed file by key and record number.
    bool renumber = true;
};

// 1 + v(first) + 27 v(second) + 729 v(third), with v = 1..26 for a letter of either case and
// 0 for anything else (also for characters the key does not have): 1 to 19,683.
int key_index(const TString& key);

// Steps the prefix to the next one like an odometer, from the third character to the first.
// False when all three carried over (ZZZ became AAA).
bool inc_name(TString& key);

// key must be bound to the file's key field. Fills num_parT from every live record.
void init_keys(TString& key, TPhysicalFile& file);

// Gives key the next free number of its prefix (or of the first later prefix that has one),
// as num_parT knows them, and notes it there. False after a report when none is left.
bool find_unused_key(TString& key);

// The same, reading the whole file for every prefix tried; key must be bound to the file's
// key field (and holds the last record's key while the file is read).
bool find_unused_key_old(TString& key, TPhysicalFile& file);

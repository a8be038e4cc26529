#pragma once

// The record key hash index: for each record of one file, the values of some key fields
// joined by "-", kept with the record number in an open-addressing table in memory. The
// program holds a single index, so indexing a second file discards the first one's.
// The operations on a file are members of TPhysicalFile (InsertHash, FindHash, ReadHash,
// HasRecord, HashDistr).

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "records/sys_long.h"

// Slot i's key text and record number (0: an empty slot); slots 1 to N.
extern TListN<TString> field_hasH;
extern TListN<TLong> record_numbeR;

// The home slot of a key, 1 to N: letter case, blanks, control characters and dashes do
// not change it (keys are still compared exactly).
int hash(const TString& key);

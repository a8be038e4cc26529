#pragma once

// Whether the disk that is to hold a single file's output has room for it, asked before the
// first byte is written: a full disk is told in plain words, and nothing is begun.

#include "foundation/text/tstring.h"

// True when the folder of TARGET can take NEEDED bytes and still keep free the reserve an
// unpacking keeps (5 % of the disk, at most 1 GB), or when its file system cannot say;
// otherwise false, with err saying so.
bool room_for_file(const TString& target, long long needed, TString& err);
// The words of a disk without room for TARGET: what it needs, what is free and what must stay
// free, each in KB or MB as fine as a small disk's figures need to agree.
void room_text(TString& err, const TString& target, unsigned long long needed, unsigned long long free_bytes,
               unsigned long long reserve);

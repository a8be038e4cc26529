#pragma once

// Names of the user's key files: prefix + sequence number + extension in the working
// folder, the prefix made from the user's name ("Mary  Ann O'Neil" -> "Mary-Ann-ONeil-").
// Public keys end in ".bkey"; a private key's plain name ends in ".vkey" and its container
// in "_vkey.zve".

#include "foundation/text/tstring.h"

// The last prefix formed; lives from start to exit.
extern TString key_namE;

// Sequence numbers run from 1 to this.
inline constexpr int MAX_KEY_SEQ = 999;

// The prefix formed from name, kept in key_namE.
const char16_t* format_key_name(TString& name);
// Sets path to the next free key-file name of the user and returns its number; 0 (path
// the bare prefix) once all MAX_KEY_SEQ numbers are used; -1 (path empty, the
// reason shown) when the folder could not be read, so that no name is known to be free.
int get_key_name(TString& path, const char* ext);
// The sequence number in a key-file name; 0 without '-', -1 when the end of the number is
// missing.
int get_seq(TString& name);

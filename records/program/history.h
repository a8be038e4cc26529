#pragma once

// The history of actions: one record of "History.phf" per action, with the key that was
// used, so the decrypt dialog can offer it again. Secret keys and creation keys are kept
// enciphered under the master password; public-key names in the clear.
//
// Actions are two letters: 'f' a file, 'F' a folder, 'T' a text block or 'K' a key-pair
// entry, then the method: 'S' secret key, 'A' public key, 'C' public key from a creation
// key (or, after 'K', the kind of key-pair entry).

#include "foundation/diag/event_history.h" // add_history(char), add_history(int)

class TString;

// Whether an entry of this action and path keeps its key enciphered.
bool history_key_enciphered(const char* action, const TString& path);

// Appends an entry dated now. "KR" with the path "Ntru" starts the history of the parent
// folder afresh instead.
[[nodiscard]] bool add_history(const char* action, TString& path, TString& key);
// Renames the sample pair's history entry to the user's key base name and enciphers its key.
[[nodiscard]] bool init_history(TString& keyBase);
// Re-enciphers every enciphered key from the previous master password to master_pW.
[[nodiscard]] bool update_history(TString& previousMasterPassword);

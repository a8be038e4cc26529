#pragma once

// Public keys made from a creation key. The pair is derived from the creation key alone, so
// the decrypt dialog can make the private key again from the same text; the public key is
// written into a private work folder of its own and goes with this object, whatever the
// encryption that used it did.

#include <string>

#include "foundation/text/tstring.h"

struct TKeyPair;

// The key pair of a creation key (the same key gives the same pair).
bool creation_key_pair(TKeyPair& pair, const TString& creation_key, TString& error);

// The private work folder a key made from a creation key is written into, and that file.
struct TKeyFolder {
    // Makes a new folder below the system's temporary folder; false when none can be made,
    // with the system's reason in why.
    bool Make(std::string& why);
    // The file inside the folder of that name; the file is not made.
    TString File(const char* name) const;
    // Deletes the file (when set) and the folder.
    void Remove();

    TString path; // the key file, once written
    std::string folder;
};

class TCreationPublicKey {
public:
    TCreationPublicKey() = default;
    ~TCreationPublicKey();
    TCreationPublicKey(const TCreationPublicKey&) = delete;
    TCreationPublicKey& operator=(const TCreationPublicKey&) = delete;

    // Derives the pair and writes its public key into a new private folder; false with
    // an error text when the pair or the file cannot be made.
    bool Make(const TString& creation_key, TString& error);
    // The public-key file ("...bkey"); empty until made.
    const TString& Path() const { return key_.path; }
    // Deletes the file and its folder now.
    void Remove() { key_.Remove(); }

private:
    TKeyFolder key_;
};

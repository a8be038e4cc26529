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
    const TString& Path() const { return path_; }
    // Deletes the file and its folder now.
    void Remove();

private:
    TString path_;
    std::string folder_;
};

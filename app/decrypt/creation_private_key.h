#pragma once

// The private key of a creation key, made again from the key by the derivation the
// encrypt dialog and the key-pair dialog use. It exists only as a private-key container
// (enciphered under the master password) in a private work folder of its own, which goes
// with this object.

#include <memory>

#include "app/encrypt/creation_key.h"
#include "foundation/text/tstring.h"

struct TKeyPair;

class TCreationPrivateKey {
public:
    TCreationPrivateKey();
    ~TCreationPrivateKey();
    TCreationPrivateKey(const TCreationPrivateKey&) = delete;
    TCreationPrivateKey& operator=(const TCreationPrivateKey&) = delete;

    // Derives the pair and writes the private-key container; false with an error text.
    bool Make(const TString& creation_key, TString& error);
    // The container ("..._vkey.zve"), which the engine opens with the master password.
    const TString& Path() const { return key_.path; }
    // Writes the pair's public key to that file; false when it cannot be written.
    bool SavePublic(const TString& file);
    void Remove();

private:
    std::unique_ptr<TKeyPair> pair_;
    TKeyFolder key_;
};

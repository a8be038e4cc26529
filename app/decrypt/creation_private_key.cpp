/*
 * Turns a creation key into a key pair whose private half reaches the disk only enciphered, in a
 * folder removed with the object. pair_ is set as the last step of Make, so SavePublic returns
 * false before a successful Make and again after Remove.
 */
#include "app/decrypt/creation_private_key.h"

#include "crypto/container/container.h"
#include "crypto/pubkey/keypair/key_pair.h"
#include "foundation/diag/failure.h"

TCreationPrivateKey::TCreationPrivateKey() = default;

TCreationPrivateKey::~TCreationPrivateKey() { Remove(); }

bool TCreationPrivateKey::Make(const TString& creation_key, TString& error) {
    Remove();
    auto pair = std::make_unique<TKeyPair>();
    if (!creation_key_pair(*pair, creation_key, error))
        return false;
    if (std::string why; !key_.Make(why)) {
        error = u"Cannot make a private folder for the private key";
        append_reason(error, why);
        return false;
    }
    // The private key waits in memory until it is enciphered; no plain copy reaches a disk.
    if (save_private_key(*pair, u"") == 0) {
        error = u"Cannot keep the private key created with this creation key";
        Remove();
        return false;
    }
    TString file = key_.File("creation.vkey");
    if (!encrypt_private(file, error)) {
        Remove();
        return false;
    }
    // encrypt_private has put the container's path into file by now, so Path() names the
    // enciphered key and no longer "creation.vkey".
    key_.path = file;
    pair_ = std::move(pair);
    return true;
}

bool TCreationPrivateKey::SavePublic(const TString& file) {
    return pair_ && save_public_key(*pair_, file.Str_ptr()) > 0;
}

void TCreationPrivateKey::Remove() {
    key_.Remove();
    pair_.reset();
}

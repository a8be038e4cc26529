#include "app/decrypt/creation_private_key.h"

#include <filesystem>

#include "app/encrypt/creation_key.h"
#include "crypto/container/container.h"
#include "crypto/pubkey/keypair/key_pair.h"
#include "foundation/files/file_utils.h"
#include "platform/os/file_ops.h"

TCreationPrivateKey::TCreationPrivateKey() = default;

TCreationPrivateKey::~TCreationPrivateKey() { Remove(); }

bool TCreationPrivateKey::Make(const TString& creation_key, TString& error) {
    Remove();
    auto pair = std::make_unique<TKeyPair>();
    if (!creation_key_pair(*pair, creation_key, error))
        return false;
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    std::string made;
    if (ec || !plat::os::make_private_folder(temp.string(), "zv-key-", made)) {
        error = u"Cannot make a private folder for the private key";
        return false;
    }
    folder_ = made;
    // The private key waits in memory until it is enciphered; no plain copy reaches a disk.
    if (save_private_key(*pair, u"") == 0) {
        error = u"Cannot keep the private key created with this creation key";
        Remove();
        return false;
    }
    TString file((std::filesystem::path(made) / "creation.vkey").u16string().c_str());
    if (!encrypt_private(file, error)) {
        Remove();
        return false;
    }
    path_ = file;
    pair_ = std::move(pair);
    return true;
}

bool TCreationPrivateKey::SavePublic(const TString& file) {
    return pair_ && save_public_key(*pair_, file.Str_ptr()) > 0;
}

void TCreationPrivateKey::Remove() {
    if (!path_.IsEmpty())
        (void)delete_file(path_.Str_ptr());
    path_ = u"";
    if (!folder_.empty())
        (void)plat::os::remove_tree(folder_);
    folder_.clear();
    pair_.reset();
}

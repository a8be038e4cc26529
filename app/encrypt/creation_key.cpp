#include "app/encrypt/creation_key.h"

#include <filesystem>

#include "crypto/pubkey/keypair/key_pair.h"
#include "foundation/files/file_utils.h"
#include "platform/os/file_ops.h"

bool creation_key_pair(TKeyPair& pair, const TString& creation_key, TString& error) {
    return make_key_pair(pair, &creation_key, error);
}

TCreationPublicKey::~TCreationPublicKey() { Remove(); }

bool TCreationPublicKey::Make(const TString& creation_key, TString& error) {
    Remove();
    TKeyPair pair;
    if (!creation_key_pair(pair, creation_key, error))
        return false;
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    std::string made;
    if (ec || !plat::os::make_private_folder(temp.string(), "zv-key-", made)) {
        error = u"Cannot make a private folder for the public key";
        return false;
    }
    folder_ = made;
    TString file((std::filesystem::path(made) / "creation.bkey").u16string().c_str());
    if (save_public_key(pair, file.Str_ptr()) == 0) {
        error = u"Cannot save the public key created with this creation key";
        Remove();
        return false;
    }
    path_ = file;
    return true;
}

void TCreationPublicKey::Remove() {
    if (!path_.IsEmpty())
        (void)delete_file(path_.Str_ptr());
    path_ = u"";
    if (!folder_.empty())
        (void)plat::os::remove_tree(folder_);
    folder_.clear();
}

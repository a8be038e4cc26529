/*
 * Derives a key pair from a creation key and keeps its public half in a private temporary folder
 * for as long as the object lives. Make derives the pair first and writes to disk only afterwards,
 * so a key that gives no pair leaves no folder behind.
 */
#include "app/encrypt/creation_key.h"

#include "crypto/pubkey/keypair/key_pair.h"
#include "foundation/diag/failure.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"

bool creation_key_pair(TKeyPair& pair, const TString& creation_key, TString& error) {
    return make_key_pair(pair, &creation_key, error);
}

bool TKeyFolder::Make(std::string& why) {
    const plat::os::TOsResult made = plat::os::make_private_folder(plat::os::temp_folder(), "zv-key-", folder);
    why = made.message;
    return made.ok();
}

TString TKeyFolder::File(const char* name) const {
    TString file;
    append_native(file, folder + "/" + name);
    return file;
}

void TKeyFolder::Remove() {
    // A public key only: nothing secret stays when it cannot go, and the folder is private.
    if (!path.IsEmpty())
        (void)delete_file(path.Str_ptr());
    // Both members are emptied, so a second Remove, such as the destructor's after an explicit
    // one, finds nothing to do.
    path = u"";
    if (!folder.empty())
        (void)plat::os::remove_tree(folder);
    folder.clear();
}

TCreationPublicKey::~TCreationPublicKey() { Remove(); }

bool TCreationPublicKey::Make(const TString& creation_key, TString& error) {
    // A second Make would otherwise lose track of the folder the first one made.
    Remove();
    TKeyPair pair;
    if (!creation_key_pair(pair, creation_key, error))
        return false;
    if (std::string why; !key_.Make(why)) {
        error = u"Cannot make a private folder for the public key";
        append_reason(error, why);
        return false;
    }
    const TString file = key_.File("creation.bkey");
    if (save_public_key(pair, file.Str_ptr()) == 0) {
        error = u"Cannot save the public key created with this creation key";
        // The path is still unset here, so Remove works from the folder and takes a partly written
        // file with it.
        Remove();
        return false;
    }
    key_.path = file;
    return true;
}

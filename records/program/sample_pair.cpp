/*
 * Makes one key pair for a folder and writes it as two files, treating them as a unit: if a step
 * fails once writing has begun, it tries to remove both.
 */
#include "records/program/sample_pair.h"
#include "records/program/folder_path.h"

#include "crypto/pubkey/keypair/key_pair.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"

namespace {

bool owner_only(const TString& path) { return bool(plat::os::set_permissions(native_path(path), 0600)); }

} // namespace

char make_sample_pair(const TString& folder, TString& error) {
    const TString pub = in_folder(folder, SAMPLE_BKEY);
    const TString priv = in_folder(folder, SAMPLE_VKEY);
    // Both paths must be absent before a key is made, so the removals at the end do not fall on a
    // pair that was there before the call.
    for (const TString* p : {&pub, &priv}) {
        if (plat::os::path_exists(native_path(*p))) {
            error = u"A key file is already there and is kept: ";
            error << *p;
            return 'E';
        }
    }
    TKeyPair pair;
    if (!make_key_pair(pair, nullptr, error))
        return 'X';
    // A save counts as done only when its result is above 0.
    if (save_public_key(pair, pub.Str_ptr()) > 0 && save_private_key(pair, priv.Str_ptr()) > 0 && owner_only(pub) &&
        owner_only(priv))
        return 'Y';
    error = u"Cannot write the sample key pair into: ";
    error << folder;
    // Half a pair is no use; a file that will not go is refused as "already there" next time.
    (void)plat::os::remove_file(native_path(pub));
    (void)plat::os::remove_file(native_path(priv));
    return 'X';
}

/*
 * Opens the folder, asks the platform about the disk behind that open descriptor, and shows the
 * warning only when the answer is yes.
 */
#include "crypto/workfile/shared_disk_notice.h"

#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/disk_probe.h"
#include "platform/os/folder_handle.h"

bool tell_swaps_undetectable(const TString& folder) {
    const TString shown = without_slash(folder);
    plat::os::TFolderHandle held;
    // False says only that no box was shown: a folder that cannot be opened ends here too, with
    // its disk never asked.
    if (!held.open(native_path(shown)))
        return false;
    if (!plat::os::swaps_undetectable_at(held.fd(), held.path()))
        return false;
    TString text(u"The disk that holds the folder:\n   ");
    text << shown
         << u"\nis shared over the network and cannot show whether a file there is still the one written: "
            u"another user of that disk could put a file of theirs in place of what is decrypted, and "
            u"nothing would tell. Check what you find there before you rely on it.";
    info_box(text.Str_ptr(), nullptr);
    return true;
}

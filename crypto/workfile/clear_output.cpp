#include "crypto/workfile/clear_output.h"

#include "foundation/files/native_path.h"
#include "platform/os/disk_limits.h"

// Unbuffered: a full disk is met by the write that meets it.
bool TClearOutput::Create(const TString& target) { return work_.Create(target, "tmp", false); }

bool TClearOutput::Write(const unsigned char* data, unsigned n) { return work_.Write(data, n); }

bool TClearOutput::Finish() { return work_.Finish(); }

TPlaced TClearOutput::Publish(const TString& target) { return work_.Publish(target); }

void TClearOutput::Discard() { work_.Discard(); }

bool TClearOutput::OutOfRoom() const { return work_.OutOfRoom(); }

// Made 0600: a disk that shows more keeps no modes at all.
bool TClearOutput::OpenToAll() {
    const plat::os::TFile* file = work_.File().Stream();
    return file && plat::os::keeps_no_modes(file->fd(), native_path(work_.Path()), 0600);
}

void open_to_all_text(TString& told, const TString& target) {
    if (told.Length() > 0)
        told << u"\n\n";
    told << u"The disk that holds:\n   " << target
         << u"\nkeeps no permissions: what was decrypted there can be read by whoever holds the disk.";
}

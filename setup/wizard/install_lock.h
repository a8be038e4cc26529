#pragma once

// One installer at a time per folder. While one is at work its temporary files lie in the
// folder, and a second one would count them as the user's, or copy over them. Each installer
// holds the lock of the folder itself (whatever name reaches it) from the moment it takes
// the folder, or makes it, to its end. The lock goes with the process, so a killed installer
// leaves none.

#include "foundation/text/tstring.h"
#include "platform/os/owned_fd.h"

class TInstallLock {
public:
    enum class TTake { taken, busy };
    // The lock of `folder` (an absolute path), the lock of an earlier folder let go. Busy
    // while another installer holds it. A folder not made yet is locked once it is made; a
    // disk that keeps no locks leaves the install to go on without one (taken).
    TTake Take(const TString& folder);
    void Release();

private:
    plat::os::TOwnedFd lock_;
    TString folder_;
};

// What the second installer says, naming the folder.
TString install_busy_text(const TString& folder);

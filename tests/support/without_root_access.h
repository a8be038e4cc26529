#pragma once

// The superuser passes every permission check by CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH;
// without them in its effective set it is held to a file's mode bits as its owner, as a plain
// user is. The set is the calling thread's alone: only code that runs on the thread that
// applied it is held to the mode bits. A test run as root lets go of them for the call it
// checks, so that a folder the user cannot enter or write to stops the call there too.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

class TWithoutRootAccess {
public:
    TWithoutRootAccess() = default;
    TWithoutRootAccess(const TWithoutRootAccess&) = delete;
    TWithoutRootAccess& operator=(const TWithoutRootAccess&) = delete;
    ~TWithoutRootAccess() { (void)Restore(); }

    // False, with errno, when the set cannot be read or changed here.
    bool Apply() {
        if (!Read(savED))
            return false;
        __user_cap_data_struct lowered[2] = {savED[0], savED[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        if (!Write(lowered))
            return false;
        applieD = true;
        return true;
    }
    // True when nothing was let go of or it is back; false, with errno, when it could not be.
    bool Restore() { return !std::exchange(applieD, false) || Write(savED); }

private:
    static bool Read(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &head, data) == 0;
    }
    static bool Write(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &head, data) == 0;
    }

    __user_cap_data_struct savED[2]{};
    bool applieD = false;
};

/*
 * Holds the waiting names as a queue whose head is file_to_opeN and whose tail is handed_fileS.
 * hand_file fills the head before the tail, and next_handed_file drops the head and moves the
 * oldest waiting name up.
 */
#include "app/decrypt/start_file.h"

#include "platform/os/state_resets.h"

TString file_to_opeN;

namespace {
std::deque<TString> handed_fileS;
} // namespace

[[maybe_unused]] const bool start_file_reset = plat::os::keep_initial(file_to_opeN, handed_fileS);

void hand_file(const TString& name) {
    if (file_to_opeN.IsEmpty())
        file_to_opeN = name;
    else
        handed_fileS.push_back(name);
}

void next_handed_file() {
    file_to_opeN = u"";
    if (handed_fileS.empty())
        return;
    file_to_opeN = handed_fileS.front();
    handed_fileS.pop_front();
}

const std::deque<TString>& handed_files() { return handed_fileS; }

// The head is tested first, so a name that is both head and queued again gets the head's answer.
bool handed_file_waits(const TString& name, bool open_now) {
    if (name == file_to_opeN)
        return !open_now;
    for (const TString& waiting : handed_fileS)
        if (waiting == name)
            return true;
    return false;
}

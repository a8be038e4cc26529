#pragma once

#include <string>

// What the disk under a folder can do, learnt once by trying it in a private folder of the
// program's there, and kept for that mount for the rest of the run. Sticks, network and FUSE
// mounts each lack something of a Linux file system, and what they lack is not written on
// them: a hard link may be a real second name of one file (sshfs) or refused (exFAT), a file's
// number may belong to the file or to the path that leads to it (sshfs), and a rename may or
// may not replace what it lands on. The moves of the work files choose their way from this.
namespace plat::os {

struct TDiskAbilities {
    bool probed = false;          // false: the folder could not be tried (no room, not writable)
    bool rename_flags = false;    // a rename can be told not to replace (RENAME_NOREPLACE)
    bool links_one_file = false;  // a hard link is a second name of the same file: written through
                                  // one name, the bytes are read through the other
    bool lasting_inodes = false;  // a file keeps its number through a rename and under a second name
    bool numbers_by_path = false; // a second name of a file shows a number of its own: the numbers
                                  // belong to paths, not to files
    bool rename_replaces = false; // a plain rename onto an existing file replaces it
    bool modes_kept = false;      // a file's mode is what was set
    bool colon_names = false;     // a name may hold ':'
    bool case_distinct = false;   // two names differing only in case are two entries
};

// Whether another user who may write in the folder could swap one of its entries for another
// without anything here being able to see it: the disk gives numbers to paths, not to files,
// so "still the file that was written" cannot be checked.
inline bool swaps_undetectable(const TDiskAbilities& disk) { return disk.probed && disk.numbers_by_path; }

// The same for the folder open as folder_fd. Only a FUSE or network mount is tried: a disk of
// this machine's own numbers its files, and needs no trial folder.
bool swaps_undetectable_at(int folder_fd, const std::string& shown);

// The abilities of the disk that holds the folder open as folder_fd (`shown` is its path, for
// the test faults and the journal of work files). Tried at the first call for each mount of the run, then kept. A
// folder that cannot be tried gives `probed` false and no abilities, the most careful answer.
TDiskAbilities disk_abilities(int folder_fd, const std::string& shown);

} // namespace plat::os

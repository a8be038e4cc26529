#pragma once

#include <string>

#include "platform/zip/zip_file.h"

// The last step of unpacking a folder: what came out of the archive, complete and on the disk in
// the private folder `work`, is moved under the same names into the folder dest. Both are held
// by their descriptors, and so is every folder below them that the move goes through.
//
// Refuse: nothing in dest is replaced; a top-level name that dest has already fails the move.
// Merge: what work holds replaces only its namesakes in dest, and everything else in dest stays
// as it is (files, links, FIFOs, their modes). A folder in both is merged entry by entry. Any
// other namesake is replaced by what work holds: a link is replaced itself, never followed; an
// empty folder may give way to a file. A folder with anything in it is never replaced, nor is an
// entry of another user's: either fails the move. The user's own read-only file is replaced.
//
// Every name is judged before anything moves, and when a move fails those already made are put
// back, so dest ends either as it was or with everything in place. Each replacement is one
// atomic exchange where the file system allows: the new entry takes the name, the old one goes
// into work. The folders of dest that received entries are flushed to the disk before what was
// replaced is removed, and before it returns. The moves of a merge are in the journal of work
// files, on the disk, before the first is made, and struck out once all are: a run cut off
// between them leaves the next start what it needs to put back everything they replaced.
namespace plat::zip {

TZipResult move_unpacked(const plat::os::TFolderHandle& work, const plat::os::TFolderHandle& dest,
                         TZipFile::TExisting existing);

} // namespace plat::zip

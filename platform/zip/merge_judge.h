#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/zip/zip_file.h"

// The one judge of whether a namesake in a folder merged into may give way to what an archive
// holds under its name: the question before a merge tells what it says, and the merge does what
// it says, so that the two never disagree. A folder in both is merged entry by entry and is not
// judged here.
namespace plat::zip {

enum class TRefusal {
    None,        // it may be replaced
    NotYours,    // another user's entry: never taken from them
    NotEmpty,    // a folder with something in it, where the archive holds a file
    Unreadable,  // a folder that cannot be read: whether it holds anything is not known
    NotWritable, // a folder the merge cannot put anything into (the preview tells it; the merge
                 // finds it in its first rename there)
};

// Judges the namesake `name` of the folder open as parent_fd, whose lstat is `old`; `shown` is
// its path. Whose it is comes first: another user's folder is not even looked into. A failure
// (the system's reason, with the path) when a folder cannot be looked into for another reason
// than being refused it.
TZipResult judge_namesake(int parent_fd, const std::string& name, const std::string& shown, const struct stat& old,
                          TRefusal& refusal);

} // namespace plat::zip

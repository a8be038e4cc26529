#pragma once

#include <string>

#include "platform/os/last_error.h"

// The archive attribute: "changed since it was last cleared". Clearing it records the file's
// modification time, size and inode, in the extended attribute user.zelvane.archive or, on a
// file system without user attributes, in a per-user side file; a file whose record is
// missing or differs counts as marked. Writes through the layer drop the record at once, so a
// change within the file system's timestamp granularity still marks the file.
namespace plat::os {

// `marked` := whether the archive attribute is set.
TOsResult archive_marked(const std::string& path, bool& marked);
TOsResult clear_archive(const std::string& path);
TOsResult set_archive(const std::string& path);
// Called by the layer when it changed an open file.
void note_changed(int fd, const std::string& path);

// Tests: act as on a file system without user attributes (the side file only).
void use_archive_side_file_only(bool on);

} // namespace plat::os

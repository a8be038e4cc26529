#pragma once

#include <sys/types.h>

#include <string>

#include "platform/zip/zip_file.h"

// The permission bits an unpacked folder's entries end with. What comes out of an archive is
// the user's alone, as a decrypted file is: the owner gets the bits stored for the entry
// (a script stays runnable, a read-only file read-only), and always the right to read a file and
// to open a folder; group and others get nothing, and
// set-id and sticky bits are never given. While unpacking, files are 0600 and folders 0700, so
// that a folder that is to be read-only can still be filled; the stored bits come last.
namespace plat::zip {

inline constexpr mode_t UNPACKED_FILE_MODE = 0600;
inline constexpr mode_t UNPACKED_FOLDER_MODE = 0700;

// The mode the entry is to end with; 0600 or 0700 when its archive stored none.
mode_t restored_mode(const TZipEntry& entry);

// Gives the unpacked file or folder at path its mode, through a descriptor of its own so that
// nothing a link points to is changed.
TZipResult set_unpacked_mode(const std::string& path, mode_t mode, bool folder);

} // namespace plat::zip

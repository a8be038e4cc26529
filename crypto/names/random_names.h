#pragma once

// Random names for encrypted output and for the view-and-edit work folder. The names are
// drawn from the kernel, so they tell nothing about the file or about earlier names.

#include <string>

class TString;

// Replaces the name part of path by 5 to 15 random characters of digit_chaR and the
// extension ext (the path's own extension when ext is null or empty), drawing again while
// such a file exists. Without ext an existing file at the old path is renamed to the new one.
void random_file_name(TString& path, const char* ext);
// Creates a new folder (mode 0700) with a random name under $XDG_RUNTIME_DIR when there is
// one, else $TMPDIR or /tmp; path gets its path with a trailing '/'. False when it cannot be
// created: path then names the folder it was to be made in, and why (when given) gets the
// system's reason.
bool random_folder(TString& path, std::string* why = nullptr);
// A name that does not exist yet, in the folder of `near`: "." + "zve-" + random characters
// + "." + suffix. Work files of the container get such names, so that they never collide
// with, or replace, a file of the user.
void temp_file_name(TString& out, const TString& near, const char* suffix);

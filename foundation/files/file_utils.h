#pragma once

// Files addressed by path: taking a path apart (folder, name, extension), existence and size
// checks, delete and rename that ask before touching a read-only file, the archive attribute,
// drive types, the current folder, mending stored paths that hold "%HOMEPATH%", and reading
// or writing a whole text file. Paths are native:
// '/' separates folders, a folder keeps its trailing '/', there is no drive prefix.

#include <memory>

#include "foundation/files/disk_file.h"

class TString;

// The running program's full path; the program sets it first thing.
extern TString exe_namE;
// The home folder from the first line of "homepath.txt"; empty until read.
extern TString home_path_WUMC;
// One entry per attempt of TDiskFile::Open to open a stream, trimmed from the front.
extern TString open_historY;

// --- paths and names
int name_start(const char16_t* path);
const char16_t* name_startP(const char16_t* path);
void get_name(TString& out, const char16_t* path);
void get_dir(TString& out, const char16_t* path);
// The path without its trailing '/'s (a folder named as any other entry); "/" stays "/".
TString without_slash(const TString& path);
void get_suffix(TString& out, const TString& name);
void set_path(TString& path, const char16_t* folder, const char16_t* name);
// The letter of the volume that holds the path (the volume table's letters), else that of
// the current folder's volume; 'C' when neither is known.
char16_t get_drive(const char16_t* path);

// --- existence and size
bool file_exists(const char16_t* path);
bool valid_file(const char16_t* path);
bool is_a_folder(const char16_t* path);
int file_size(const char16_t* path);
std::unique_ptr<TStream> file_open(const char16_t* name, const char16_t* mode, int tries);
void record_open(const char16_t* name, const char16_t* mode, TString& error);

// --- files by name
[[nodiscard]] bool delete_file(const char16_t* path);
[[nodiscard]] bool rename_file(const char16_t* old_path, const char16_t* new_path);
// 'E' no file or no attributes, 'N' not read-only (or "open" on a CD-ROM), 'U' the user
// said No, 'Y' the read-only attribute has been cleared.
char read_only_ok(const char* op, const char16_t* path);
bool archive(const char16_t* path, const char* caller);
void did_archive(const char16_t* path, bool just_closed);
bool read_text(TString& text, const char16_t* path);
[[nodiscard]] bool save_text(TString& text, const char16_t* path);

// --- folders, drives and stored paths
bool get_cur_dir(TString& dir);
unsigned get_drive_type(const char16_t* path);
void show_drive_type(const char16_t* path, unsigned type);
bool fix_path(TString& path);
bool fix_path_wumc(TString& path);
bool search_file(TString& path);

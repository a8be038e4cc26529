#pragma once

// Packing a file or folder into a standard ZIP archive (deflate) before it is enciphered,
// and unpacking it after deciphering. Folders always travel packed; a file is packed only
// if that makes it smaller.
//
// The archive of /docs/report.pdf is /docs/report_pdf.zip, that of the folder /docs/Photos
// is /docs/Photos.zip. Unpacking never lets a stored entry name choose where a file goes:
// every entry stays below the destination, and a file's archive must hold exactly one file,
// which is written under the target name whatever the entry is called. The result appears
// under its name only when complete; an existing file is replaced only after the user agreed,
// and only once the new one is complete. Into an existing folder the user agreed to, the
// archive's entries go as a merge: each replaces only its namesake, and whatever else the
// folder holds stays.

#include "platform/os/folder_handle.h"

class TString;

namespace plat::zip {
class TArchiveStore;
struct TPackReport;
struct TZipReadSource;
} // namespace plat::zip

// zip_compress: 'Y' archive kept (path names it), '=' not smaller (archive erased, path
// unchanged), 'E' failure (reported to the user). *saved: bytes saved, 0 unless 'Y'.
char zip_compress(TString& path, bool no_prompt, int* saved, bool erase_source);
// zip_decompress: 'Y' extracted (zip names the file or folder), 'R' the user declined to
// replace the existing target, 'E' failure (err says why). The archive is left for the
// caller to erase.
char zip_decompress(TString& zip, bool is_file, TString& err);
// The ZIP format's name suffix of a compression method; null for one not in the table.
const char* zip_suffix(int method);

// The same steps with the names chosen by the caller: the encrypted-file container packs
// into a fresh work file and unpacks to the output name it has decided.
char zip_compress_to(TString& path, const TString& archive, bool no_prompt, int* saved, bool erase_source);
char zip_decompress_to(TString& zip, const TString& target, bool is_file, TString& err);

// The container's steps without an archive file of their own. zip_compress_into packs the
// file or folder at path into the store (emptied first): 'Y' kept, '=' not smaller than the
// file (the store emptied), 'E' failure (logged); report, when given, gets what of a folder
// was packed and what was left out. zip_decompress_from unpacks the archive
// the source delivers to target, as zip_decompress_to does; label names it in messages.
// With agreed the user has already said that the entry it names, as it was when asked, may be
// replaced; anything else under the target's name by then is not. left_out, when given, tells
// whether entries whose names the disk cannot hold were left out of a folder (a box names them):
// the archive is then the only place they are, and the caller keeps it.
char zip_compress_into(const TString& path, plat::zip::TArchiveStore& store, plat::zip::TPackReport* report = nullptr,
                       TString* why = nullptr);
char zip_decompress_from(const plat::zip::TZipReadSource& source, const TString& label, const TString& target,
                         bool is_file, TString& err, const plat::os::TEntryId* agreed = nullptr,
                         bool* left_out = nullptr);

// Overwriting, renaming and deleting files that must not stay readable.
#include "crypto/erase/secure_erase.h"

#include "crypto/charset/character_sets.h"
#include "crypto/names/random_text.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file.h"
#include "platform/os/file_ops.h"
#include "platform/os/random_bytes.h"

namespace {

unsigned char buffeR1[ERASE_BLOCK];

void report(const char16_t* what, const TString& path) {
    TString msg(what);
    msg << path;
    debug_msg(msg.Str_ptr(), 1);
}

// One pass over the whole file, block by block, each block replaced by as many random
// bytes; the pass is flushed to the disk before the next one starts.
bool overwrite_pass(plat::os::TFile& file, int64_t size) {
    if (!file.seek(0))
        return false;
    for (int64_t at = 0; at < size;) {
        const size_t n = static_cast<size_t>(size - at < ERASE_BLOCK ? size - at : ERASE_BLOCK);
        if (!plat::os::random_bytes(buffeR1, n))
            return false;
        if (!file.seek(at) || file.write(buffeR1, n) != n)
            return false;
        at += static_cast<int64_t>(n);
    }
    return bool(file.sync());
}

// Renames the file to a random name of the same length in its folder, so that neither its
// name nor its extension is left in the folder; the new name is handed back.
bool random_rename(const TString& path, TString& renamed) {
    TString folder;
    get_dir(folder, path.Str_ptr());
    const int name_len = path.Length() - folder.Length();
    const int random_len = name_len > 4 ? name_len - 4 : 0;
    for (int attempt = 0; attempt < ERASE_RENAME_TRIES; ++attempt) {
        TString name;
        if (!random_text(name, random_len, random_len, true, url_charS, URL_SIZE))
            return false;
        name.ReplaceAll(u".", u"_");
        renamed = folder;
        renamed << name << u".ZVX";
        // Journaled before it exists: a kill or a refused removal leaves a name the next
        // start knows.
        const std::string native = native_path(renamed);
        note_work_path(native);
        if (plat::os::rename_no_replace(native_path(path), native))
            return true;
        drop_work_path(native);
    }
    return false;
}

} // namespace

bool erase_file(TString& path, TString* left_over) {
    if (is_a_folder(path.Str_ptr()))
        return erase_folder(path);

    const std::string native = native_path(path);
    plat::os::TFileInfo info;
    if (!plat::os::file_info(native, info, false) || !info.exists || info.is_link || !info.is_regular) {
        report(u"Cannot open file: ", path);
        return false;
    }
    plat::os::TFile file;
    if (!file.open(native, "r+b")) {
        report(u"Cannot open file: ", path);
        return false;
    }
    file.set_buffer_size(0);
    const int64_t size = file.size();
    // The settings have not been read while ERASE_passes is 0; one pass is still made so
    // that nothing is deleted unoverwritten.
    const int passes = ERASE_passes > 0 ? ERASE_passes : 1;
    for (int pass = 0; pass < passes; ++pass)
        if (!overwrite_pass(file, size)) {
            (void)file.close();
            return false;
        }
    if (!file.close())
        return false;

    TString renamed;
    if (!random_rename(path, renamed)) {
        report(u"Cannot rename file: ", path);
        return false;
    }
    if (!plat::os::remove_file(native_path(renamed))) {
        report(u"Cannot delete file: ", path);
        if (left_over)
            *left_over = renamed;
        return false;
    }
    drop_work_path(native_path(renamed));
    return true;
}

bool erase_folder(TString& path) {
    if (path.Length() == 0 || path.Str_ptr()[path.Length() - 1] != u'/')
        path << u'/';
    TString pattern(path);
    pattern << u"*.*";
    TString name;
    while (file_search(name, pattern.Str_ptr(), false)) {
        TString entry(path);
        entry << name;
        if (!erase_file(entry)) {
            stop_file_search();
            return false;
        }
    }
    TString folder(path);
    folder.Truncate(folder.Length() - 1);
    if (!plat::os::remove_empty_folder(native_path(folder))) {
        report(u"Cannot delete folder: ", path);
        return false;
    }
    return true;
}

// Secure erase of plain-text leftovers, with removal and a word to the user when it fails.
#include "crypto/erase/erase_plain.h"

#include "crypto/erase/secure_erase.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/diag/debug_log.h"
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_at.h"
#include "platform/os/folder_walk.h"
#include "platform/os/path_parts.h"

namespace {

void name_of(TString& out, const TString& path) {
    int end = path.Length();
    if (end > 1 && path.Str_ptr()[end - 1] == u'/')
        --end;
    int start = 0;
    for (int i = end - 1; i >= 0; --i)
        if (path.Str_ptr()[i] == u'/') {
            start = i + 1;
            break;
        }
    out.Set_string(path.Str_ptr() + start, end - start);
}

} // namespace

void tell_not_overwritten(TString& told, const TString& path, bool removed) {
    TString name;
    name_of(name, path);
    TString line(u"A clear-text copy could not be overwritten");
    line << (removed ? u" before it was removed: " : u" nor removed: ") << name;
    append_debug(line.Str_ptr());
    if (told.Length() > 0)
        told << u'\n';
    told << line;
    if (removed)
        told << u"\nIts content may still be readable on the disk.";
}

void tell_not_removed(TString& told, const TString& path) {
    TString name;
    name_of(name, path);
    TString line(u"A copy was overwritten but could not be removed: ");
    line << name;
    append_debug(line.Str_ptr());
    if (told.Length() > 0)
        told << u'\n';
    told << line << u"\nNothing of its content can be read; the next start removes it.";
}

bool erase_plain(const TString& path, TString& told) {
    if (path.Length() == 0)
        return true;
    const std::string native = plat::os::without_slash(native_path(path));
    plat::os::TFileInfo info;
    if (plat::os::file_info(native, info, false) && !info.exists)
        return true;
    TString erased(path), left_over;
    if (erase_file(erased, &left_over))
        return true;
    if (left_over.Length() > 0) {
        // Overwritten, renamed and only the removal refused: no clear text is left, only a
        // name, which goes now if it can and else at the next start.
        const std::string left = native_path(left_over);
        if (plat::os::remove_file(left)) {
            drop_work_path(left);
            return true;
        }
        tell_not_removed(told, left_over);
        return false;
    }
    // The erase stopped part-way: what is left goes anyway, overwritten or not, as long as it
    // is still what was there (never through a link).
    const bool removed = discard_left(native, info.device, info.inode);
    tell_not_overwritten(told, path, removed);
    return false;
}

bool erase_plain_entry(const plat::os::TFolderEntry& entry, TString& told) {
    std::string left;
    if (erase_entry_in(entry, &left) != TEraseResult::Failed)
        return true;
    if (!left.empty()) {
        // Overwritten and renamed in the same folder: only the name is left, which goes now if
        // it can and else at the next start.
        if (plat::os::remove_file_at(entry.folder_fd, plat::os::name_part(left), left)) {
            drop_work_path(left);
            return true;
        }
        TString shown;
        append_native(shown, left);
        tell_not_removed(told, shown);
        return false;
    }
    // The erase stopped part-way: the name goes anyway while it is still the file met.
    plat::os::TFolderEntry now;
    const plat::os::TOsResult there = plat::os::entry_at(entry.folder_fd, entry.name, entry.shown, now);
    const bool removed = there ? now.id == entry.id && now.kind == plat::os::TEntryKind::File &&
                                     plat::os::remove_file_at(entry.folder_fd, entry.name, entry.shown)
                               : there.code == plat::os::ERROR_FILE_NOT_FOUND;
    TString shown;
    append_native(shown, entry.shown);
    tell_not_overwritten(told, shown, removed);
    return false;
}

void erase_plain_or_tell(const TString& path, TString* told) {
    TString line;
    if (erase_plain(path, line))
        return;
    if (told)
        add_told(*told, line);
    else
        info_box(line.Str_ptr(), nullptr);
}

void add_told(TString& text, const TString& told) {
    if (told.Length() == 0)
        return;
    if (text.Length() > 0)
        text << u'\n';
    text << told;
}

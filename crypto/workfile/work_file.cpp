#include "crypto/workfile/work_file.h"

#include <fcntl.h>

#include "crypto/erase/erase_plain.h"
#include "crypto/erase/secure_erase.h"
#include "crypto/names/random_names.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/file.h"
#include "platform/os/file_ops.h"

namespace {

TString without_slash(const TString& path) {
    TString out(path);
    if (out.Length() > 1 && out.Str_ptr()[out.Length() - 1] == u'/')
        out.Truncate(out.Length() - 1);
    return out;
}

} // namespace

bool replace_target(const TString& fresh, const TString& target) {
    const std::string native_fresh = native_path(without_slash(fresh));
    const std::string native_target = native_path(without_slash(target));
    // The folder's new entry is on the disk before true is returned: the caller goes on to
    // erase the source, and a power cut must not take both.
    if (!plat::os::path_exists(native_target))
        return plat::os::rename_no_replace(native_fresh, native_target) && plat::os::sync_dir_of(native_target);
    TString aside;
    temp_file_name(aside, without_slash(target), "old");
    const std::string native_aside = native_path(aside);
    if (!plat::os::rename_no_replace(native_target, native_aside))
        return false;
    if (!plat::os::rename_no_replace(native_fresh, native_target)) {
        (void)plat::os::rename_no_replace(native_aside, native_target);
        return false;
    }
    if (!plat::os::sync_dir_of(native_target))
        return false;
    // The user agreed to lose the old content; it is removed like any replaced file.
    return delete_file(aside.Str_ptr());
}

bool TWorkFile::Create(const TString& target, const char* suffix) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        TString name;
        temp_file_name(name, target, suffix);
        const std::string native = native_path(name);
        // In the journal before it exists: a kill at any moment leaves nothing unknown.
        note_work_path(native);
        plat::os::TFile made;
        // Exclusive creation: a name that appeared meanwhile is never taken over.
        if (!made.open_flags(native, O_WRONLY | O_CREAT | O_EXCL, 0600)) {
            const unsigned code = plat::os::last_error();
            drop_work_path(native);
            if (code == plat::os::ERROR_ALREADY_EXISTS)
                continue;
            return false;
        }
        // Known by device and inode before a byte is written: only this file is ever erased
        // under its name.
        note_made_path(native);
        (void)made.close();
        path_ = name;
        if (file_.Open(path_.Str_ptr(), u"wb")) {
            // Finish flushes the whole file to the disk; it goes there while it is written.
            file_.Write_behind();
            return true;
        }
        (void)plat::os::remove_file(native);
        drop_work_path(native);
        path_ = u"";
        return false;
    }
    return false;
}

bool TWorkFile::Write(const unsigned char* data, unsigned n) { return file_.Put_block(data, n); }

bool TWorkFile::Finish() {
    if (!file_.Close())
        return false;
    plat::os::TFile synced;
    return synced.open(native_path(path_), "rb") && synced.sync() && synced.close();
}

bool TWorkFile::Publish(const TString& target) {
    if (!replace_target(path_, target))
        return false;
    drop_work_path(native_path(path_));
    path_ = u"";
    return true;
}

void TWorkFile::Discard() {
    (void)file_.Close();
    if (!Created())
        return;
    const std::string native = native_path(path_);
    if (plain_) {
        TString told;
        if (!erase_plain(path_, told)) {
            if (told_)
                *told_ << (told_->Length() > 0 ? u"\n" : u"") << told;
            else
                info_box(told.Str_ptr(), nullptr);
        }
    }
    (void)plat::os::remove_file(native);
    drop_work_path(native);
    path_ = u"";
}

void out_of_room_text(TString& err, const TString& target) {
    err << u"Cannot save to file: " << target << u"\nThere may not be enough room on the disk.";
}

bool agree_to_overwrite(const TString& path) {
    TString msg(u"The file: ");
    msg << path << u"\nalready exists.\n\nDo you want to over-write it?";
    return msg_box(msg.Str_ptr(), u"File Exists:", mb::YESNO | mb::ICONQUESTION) == mb::IDYES;
}

#include "crypto/workfile/work_file.h"

#include <memory>
#include <string>

#include "crypto/erase/erase_plain.h"
#include "crypto/names/random_names.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/disk_limits.h"
#include "platform/os/file.h"
#include "platform/os/file_ops.h"
#include "platform/os/link_in_folder.h"
#include "platform/os/path_parts.h"

namespace {

TString wide_path(const std::string& path) {
    TString out;
    append_native(out, path);
    return out;
}

// Removes the old version that a replace set aside, only while it is still the entry that was
// set aside: a file, a link (one that leads nowhere too: the link goes, never what it leads
// to) or an empty folder by itself, a folder with files in it with everything in it.
bool remove_aside(const plat::os::TFolderHandle& folder, const std::string& aside, const plat::os::TEntryId& old,
                  bool regular) {
    if (regular)
        return bool(folder.remove_known(aside, old));
    const plat::os::TOsResult removed = folder.remove_given_up(aside, old);
    if (removed || removed.code != plat::os::ERROR_DIR_NOT_EMPTY)
        return removed.ok();
    return delete_file(wide_path(folder.shown(aside)).Str_ptr());
}

// Keeps the whole failure of a folder's flush, for the caller's message: it names the folder,
// the user's own, and says what the disk answered.
void keep_flush_failure(const plat::os::TOsResult& r, std::string* why) {
    if (why)
        *why = r.message;
}

// Keeps the system's reason of a step that failed, for the caller's message: its own words
// ("File name too long"), not the work file's name it was said of, which the user never
// chose; the caller names the file.
bool failed_with(const plat::os::TOsResult& r, std::string* why) {
    if (why)
        *why = system_words(r.message);
    return false;
}

// The old `target` goes aside under a journaled work name, `fresh` takes its place, and the
// old one is removed once the folder's new entries are on the disk; while they may not be, it
// stays aside, journaled, and the next start removes it once it has seen the new one to the disk.
TPlaced replace_existing(const plat::os::TFolderHandle& folder, const std::string& fresh, const std::string& target,
                         const plat::os::TEntryId* fresh_id, std::string* why) {
    plat::os::TEntryId old;
    bool regular = false;
    if (!folder.entry(target, old, &regular))
        return TPlaced::Refused;
    TString aside_path;
    temp_file_name(aside_path, wide_path(folder.shown(target)), "old");
    const std::string aside = plat::os::name_part(native_path(aside_path));
    const std::string shown_aside = folder.shown(aside);
    // Journaled before the rename: a kill between the two renames leaves the old version
    // where the next start finds it and puts it back.
    note_set_aside(shown_aside, folder.shown(target), old.device, old.inode);
    if (plat::os::TOsResult r = folder.rename_new(target, aside); !r) {
        drop_work_path(shown_aside);
        (void)failed_with(r, why);
        return TPlaced::Refused;
    }
    if (plat::os::TOsResult r = folder.rename_new(fresh, target); !r) {
        if (folder.rename_new(aside, target))
            drop_work_path(shown_aside);
        (void)failed_with(r, why);
        return TPlaced::Refused;
    }
    if (fresh_id && !folder.names(target, *fresh_id))
        return TPlaced::Refused; // the old version stays aside, journaled: the next start settles it
    if (plat::os::TOsResult r = folder.sync(); !r) {
        keep_flush_failure(r, why);
        return TPlaced::NotFlushed;
    }
    // The user agreed to lose the old content; it is removed like any replaced file.
    if (!remove_aside(folder, aside, old, regular))
        return TPlaced::Placed;
    drop_work_path(shown_aside);
    return TPlaced::Placed;
}

// Gives `fresh` (the file fresh_id, when given) the name `target` in the folder held open.
// The folder's new entry is on the disk before Placed is told: the caller goes on to erase
// the source, and a power cut must not take both. why (when given) gets the reason of a
// rename the system refused (a name too long for the folder, say), or of the flush that failed.
TPlaced replace_in(const plat::os::TFolderHandle& folder, const std::string& fresh, const std::string& target,
                   const plat::os::TEntryId* fresh_id, std::string* why = nullptr, bool* name_refused = nullptr) {
    plat::os::TEntryId there;
    if (folder.entry(target, there))
        return replace_existing(folder, fresh, target, fresh_id, why);
    if (plat::os::TOsResult r = folder.rename_new(fresh, target); !r) {
        if (name_refused)
            *name_refused = plat::os::name_refused(folder.fd(), plat::os::last_errno());
        (void)failed_with(r, why);
        return TPlaced::Refused;
    }
    if (fresh_id && !folder.names(target, *fresh_id))
        return TPlaced::Refused;
    if (plat::os::TOsResult r = folder.sync(); !r) {
        keep_flush_failure(r, why);
        return TPlaced::NotFlushed;
    }
    return TPlaced::Placed;
}

} // namespace

bool replace_target(const TString& fresh, const TString& target) {
    const std::string native_fresh = native_path(without_slash(fresh));
    const std::string native_target = native_path(without_slash(target));
    // Both names are entries of one folder, held open for the whole replace.
    plat::os::TFolderHandle folder;
    const std::string folder_name = plat::os::folder_part(native_target);
    if (plat::os::folder_part(native_fresh) != folder_name || !folder.open(folder_name))
        return false;
    return replace_in(folder, plat::os::name_part(native_fresh), plat::os::name_part(native_target), nullptr) ==
           TPlaced::Placed;
}

TPlaced replace_target_in(const plat::os::TFolderHandle& folder, const std::string& fresh, const std::string& target,
                          std::string* why) {
    return replace_in(folder, fresh, target, nullptr, why);
}

void journal_failed_text(TString& err, const std::string& why) {
    err << u"Data Zelvane cannot keep its list of work files (";
    append_native(err, why);
    err << u"): nothing was decrypted.";
}

void not_flushed_text(TString& err, const TString& target, const std::string& reason) {
    err << u"The result is in place:\n   " << target
        << u"\nbut the disk did not confirm that it is saved, so it may not survive a power cut. "
           u"The encrypted file was kept.";
    if (!reason.empty()) {
        err << u"\n";
        append_native(err, reason);
    }
}

bool TWorkFile::Create(const TString& target, const char* suffix, bool buffered) {
    Discard();
    why_ = u"";
    no_rooM = false;
    failure_.clear();
    TString folder;
    get_dir(folder, target.Str_ptr());
    if (plat::os::TOsResult r = folder_.open(native_path(folder)); !r)
        return failed_with(r, &failure_);
    for (int attempt = 0; attempt < 16; ++attempt) {
        TString name;
        temp_file_name(name, target, suffix);
        const std::string native = native_path(name);
        // In the journal before it exists: a kill at any moment leaves nothing unknown.
        note_work_path(native);
        auto made = std::make_unique<plat::os::TFile>();
        // Exclusive creation: a name that appeared meanwhile is never taken over.
        if (plat::os::TOsResult r = folder_.create_new(plat::os::name_part(native), *made); !r) {
            drop_work_path(native);
            if (r.code == plat::os::ERROR_ALREADY_EXISTS)
                continue;
            no_rooM = r.code == plat::os::ERROR_DISK_FULL;
            return failed_with(r, &failure_);
        }
        // Known by device and inode before a byte is written: only this file is ever erased
        // under its name.
        id_ = plat::os::entry_of(*made);
        note_work_entry(native, id_.device, id_.inode);
        path_ = name;
        name_ = plat::os::name_part(native);
        // Clear text goes in only once the journal that names the file is on the disk.
        if (std::string why; plain_ && !work_journal_durable(why)) {
            (void)made->close();
            (void)folder_.remove_known(name_, id_);
            drop_work_path(native);
            path_ = u"";
            journal_failed_text(why_, why);
            return false;
        }
        if (file_.Adopt(std::move(made), name.Str_ptr(), buffered)) {
            // Finish flushes the whole file to the disk; it goes there while it is written.
            file_.Write_behind();
            return true;
        }
        (void)folder_.remove_known(name_, id_);
        drop_work_path(native);
        path_ = u"";
        return false;
    }
    return false;
}

bool TWorkFile::Write(const unsigned char* data, unsigned n) { return file_.Put_block(data, n); }

bool TWorkFile::Finish() { return file_.Stream() && file_.Sync(); }

TPlaced TWorkFile::Publish(const TString& target) {
    failure_.clear();
    name_refused_ = false;
    const std::string native_target = native_path(without_slash(target));
    // The work file and its target are entries of the folder held open since the work file
    // was made; a target elsewhere is not this work file's.
    if (!Created() || !file_.Stream() ||
        plat::os::folder_part(native_target) != plat::os::folder_part(native_path(path_)))
        return TPlaced::Refused;
    // The name must still be the file that was written: a name swapped meanwhile is not moved
    // into the target's place, whatever it now is.
    if (!folder_.names(name_, id_) || plat::os::entry_of(*file_.Stream()) != id_)
        return TPlaced::Refused;
    // Refused leaves it to Discard: under its work name it is erased, taken elsewhere it is
    // overwritten through its descriptor.
    const TPlaced placed =
        replace_in(folder_, name_, plat::os::name_part(native_target), &id_, &failure_, &name_refused_);
    if (placed == TPlaced::Refused)
        return placed;
    // Under its name: the user's file from now on, never overwritten nor removed as a work
    // file, whatever the flush of its folder said.
    (void)file_.Close();
    drop_work_path(native_path(path_));
    path_ = u"";
    return placed;
}

// The work name leads elsewhere now: what was written is overwritten through the descriptor,
// so that the blocks freed with it hold no plain text; the name is not touched.
void TWorkFile::OverwriteOrphan() {
    TDiskFile& f = file_;
    const int size = f.Size();
    if (size <= 0 || !f.Set_pos(0))
        return;
    const unsigned char zeros[16384] = {};
    for (int left = size; left > 0;) {
        const unsigned n = left < static_cast<int>(sizeof zeros) ? static_cast<unsigned>(left) : sizeof zeros;
        if (!f.Put_block(zeros, n))
            return;
        left -= static_cast<int>(n);
    }
    (void)f.Sync();
}

void TWorkFile::Discard() {
    if (!Created()) {
        (void)file_.Close();
        folder_.close();
        return;
    }
    const std::string native = native_path(path_);
    const bool ours = folder_.names(name_, id_);
    if (plain_ && !ours && file_.Stream())
        OverwriteOrphan();
    (void)file_.Close();
    if (ours && plain_)
        erase_plain_or_tell(path_, told_);
    // Only the file that was made goes: a name swapped for something else is left alone.
    if (folder_.names(name_, id_))
        (void)folder_.remove_known(name_, id_);
    drop_work_path(native);
    path_ = u"";
    name_.clear();
    id_ = {};
    folder_.close();
}

void out_of_room_text(TString& err, const TString& target, const TString& figures) {
    TString folder;
    get_dir(folder, without_slash(target).Str_ptr());
    err << u"There is not enough room on the disk for:\n   " << target << u"\nin the folder:\n   "
        << without_slash(folder) << figures
        << u"\nNothing of yours was changed. Make room on that disk, or choose another folder, and try again.";
}

bool agree_to_overwrite(const TString& path) {
    TString msg(u"The file: ");
    msg << path << u"\nalready exists.\n\nDo you want to over-write it?";
    // No is the default: Enter alone never gives away the file that is there.
    return msg_box(msg.Str_ptr(), u"File Exists:", mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) == mb::IDYES;
}

bool agree_to_replace_link_target(const TString& link, const TString& target) {
    TString msg(u"The file: ");
    msg << link << u"\nis a link to:\n   " << target
        << u"\n\nDo you want to over-write the file it links to?\nThe link itself stays as it is.";
    return msg_box(msg.Str_ptr(), u"File Exists:", mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) == mb::IDYES;
}

TOverLink agree_over_link(TString& target, TString& err) {
    const plat::os::TLinkTarget lead = plat::os::link_in_folder(native_path(without_slash(target)));
    if (lead.lead == plat::os::TLinkLead::NotALink)
        return TOverLink::NotALink;
    if (lead.lead == plat::os::TLinkLead::Refused) {
        err << u"Cannot decrypt over the file:\n   " << target << u"\n";
        append_native(err, lead.why);
        err << u"\nNothing was changed.";
        return TOverLink::Refused;
    }
    TString file;
    append_native(file, lead.target);
    if (!agree_to_replace_link_target(target, file))
        return TOverLink::Declined;
    target = file;
    return TOverLink::Agreed;
}

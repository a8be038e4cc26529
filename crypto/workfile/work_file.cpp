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
#include "platform/os/file.h"
#include "platform/os/file_ops.h"

namespace {

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

TString wide_path(const std::string& path) {
    TString out;
    append_native(out, path);
    return out;
}

std::string leaf_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the old version that a replace set aside: a file only while it is still the entry
// that was set aside; a folder with everything in it.
bool remove_aside(const plat::os::TFolderHandle& folder, const std::string& aside, const plat::os::TEntryId& old,
                  bool regular) {
    if (regular)
        return bool(folder.remove_known(aside, old));
    return delete_file(wide_path(folder.shown(aside)).Str_ptr());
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
// old one is removed once the folder's new entries are on the disk.
bool replace_existing(const plat::os::TFolderHandle& folder, const std::string& fresh, const std::string& target,
                      const plat::os::TEntryId* fresh_id, std::string* why) {
    plat::os::TEntryId old;
    bool regular = false;
    if (!folder.entry(target, old, &regular))
        return false;
    TString aside_path;
    temp_file_name(aside_path, wide_path(folder.shown(target)), "old");
    const std::string aside = leaf_of(native_path(aside_path));
    const std::string shown_aside = folder.shown(aside);
    // Journaled before the rename: a kill between the two renames leaves the old version
    // where the next start finds it and puts it back.
    note_set_aside(shown_aside, folder.shown(target), old.device, old.inode);
    if (plat::os::TOsResult r = folder.rename_new(target, aside); !r) {
        drop_work_path(shown_aside);
        return failed_with(r, why);
    }
    if (plat::os::TOsResult r = folder.rename_new(fresh, target); !r) {
        if (folder.rename_new(aside, target))
            drop_work_path(shown_aside);
        return failed_with(r, why);
    }
    if ((fresh_id && !folder.names(target, *fresh_id)) || !folder.sync())
        return false; // the old version stays aside, journaled: the next start removes it
    // The user agreed to lose the old content; it is removed like any replaced file.
    if (!remove_aside(folder, aside, old, regular))
        return false;
    drop_work_path(shown_aside);
    return true;
}

// Gives `fresh` (the file fresh_id, when given) the name `target` in the folder held open.
// The folder's new entry is on the disk before true is returned: the caller goes on to erase
// the source, and a power cut must not take both. why (when given) gets the reason of a
// rename the system refused (a name too long for the folder, say).
bool replace_in(const plat::os::TFolderHandle& folder, const std::string& fresh, const std::string& target,
                const plat::os::TEntryId* fresh_id, std::string* why = nullptr) {
    plat::os::TEntryId there;
    if (folder.entry(target, there))
        return replace_existing(folder, fresh, target, fresh_id, why);
    if (plat::os::TOsResult r = folder.rename_new(fresh, target); !r)
        return failed_with(r, why);
    if (fresh_id && !folder.names(target, *fresh_id))
        return false;
    if (plat::os::TOsResult r = folder.sync(); !r)
        return failed_with(r, why);
    return true;
}

} // namespace

bool replace_target(const TString& fresh, const TString& target) {
    const std::string native_fresh = native_path(without_slash(fresh));
    const std::string native_target = native_path(without_slash(target));
    // Both names are entries of one folder, held open for the whole replace.
    plat::os::TFolderHandle folder;
    if (folder_of(native_fresh) != folder_of(native_target) || !folder.open(folder_of(native_target)))
        return false;
    return replace_in(folder, leaf_of(native_fresh), leaf_of(native_target), nullptr);
}

bool TWorkFile::Create(const TString& target, const char* suffix, bool buffered) {
    Discard();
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
        if (plat::os::TOsResult r = folder_.create_new(leaf_of(native), *made); !r) {
            drop_work_path(native);
            if (r.code == plat::os::ERROR_ALREADY_EXISTS)
                continue;
            return failed_with(r, &failure_);
        }
        // Known by device and inode before a byte is written: only this file is ever erased
        // under its name.
        id_ = plat::os::entry_of(*made);
        note_work_entry(native, id_.device, id_.inode);
        path_ = name;
        name_ = leaf_of(native);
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

bool TWorkFile::Publish(const TString& target) {
    failure_.clear();
    const std::string native_target = native_path(without_slash(target));
    // The work file and its target are entries of the folder held open since the work file
    // was made; a target elsewhere is not this work file's.
    if (!Created() || !file_.Stream() || folder_of(native_target) != folder_of(native_path(path_)))
        return false;
    // The name must still be the file that was written: a name swapped meanwhile is not moved
    // into the target's place, whatever it now is.
    if (!folder_.names(name_, id_) || plat::os::entry_of(*file_.Stream()) != id_)
        return false;
    if (!replace_in(folder_, name_, leaf_of(native_target), &id_, &failure_))
        return false;
    (void)file_.Close();
    drop_work_path(native_path(path_));
    path_ = u"";
    return true;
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

void out_of_room_text(TString& err, const TString& target) {
    err << u"Cannot save to file: " << target << u"\nThere may not be enough room on the disk.";
}

bool agree_to_overwrite(const TString& path) {
    TString msg(u"The file: ");
    msg << path << u"\nalready exists.\n\nDo you want to over-write it?";
    // No is the default: Enter alone never gives away the file that is there.
    return msg_box(msg.Str_ptr(), u"File Exists:", mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) == mb::IDYES;
}

// The user's data kept in OldVersion before an install, and a backup restored over the
// install folder.

#include "setup/wizard/backup_restore.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/checksum_copy.h"
#include "setup/uninstall/program_files.h"
#include "setup/wizard/step_seams.h"

namespace {

// A copy younger than this is the last install's; it is not taken again.
constexpr int64_t KEEP_DAYS = 8;

TString in_folder(const TString& folder, const std::string& name) {
    TString path(folder);
    path << u'/';
    append_native(path, name);
    return path;
}

bool holds_user_data(const std::string& name) {
    TString n;
    append_native(n, name);
    return is_backup_copy_name(n);
}

std::vector<plat::os::TSearchRec> entries_of(const TString& folder) {
    std::vector<plat::os::TSearchRec> found;
    // An empty folder gives no entries; callers that must not go on without them ask first.
    (void)plat::os::list_folder(native_path(folder) + "/*", found);
    return found;
}

// Always false, for the caller's return.
bool cannot_open(const TString& folder, TForm* owner) {
    TString text(u"Cannot open: ");
    text << folder;
    info_box(text.Str_ptr(), owner);
    return false;
}

// OldVersion is made at the first entry of the install folder. One that exists already must
// open and tell its age; a copy younger than a week is the last install's (`fresh`), unless
// a restore follows: the data the user has now must survive a restore that fails half-way.
bool prepare_old_version(const TSetupRun& run, const TString& old_version, bool& fresh, TForm* owner) {
    fresh = false;
    if (!is_a_folder(old_version.Str_ptr()))
        return make_private_foldersP(old_version) || cannot_open(old_version, owner);
    std::vector<plat::os::TSearchRec> probe;
    const plat::os::TOsResult opened = plat::os::list_folder(native_path(old_version) + "/*", probe);
    if (!opened && opened.code != plat::os::ERROR_FILE_NOT_FOUND)
        return cannot_open(old_version, owner);
    plat::os::TFileInfo info;
    if (!plat::os::file_info(native_path(old_version), info) || !info.exists) {
        info_box(u"Cannot get OldVersion creation date", owner);
        return false;
    }
    const int64_t age_days = (plat::os::now() - info.mtime_ns / 1000000000) / 86400;
    fresh = run.restore_folder.IsEmpty() && age_days < KEEP_DAYS;
    return true;
}

} // namespace

bool backup_files(const TSetupRun& run, const TSetupView& view) {
    if (!is_a_folder(run.install_folder.Str_ptr()))
        return true;
    const TString old_version = in_folder(run.install_folder, "OldVersion");
    bool first = true;
    for (const plat::os::TSearchRec& entry : entries_of(run.install_folder)) {
        if (entry.Name == "OldVersion")
            continue;
        if (first) {
            first = false;
            bool fresh = false;
            if (!prepare_old_version(run, old_version, fresh, view.owner))
                return false;
            if (fresh)
                return true;
        }
        if (!holds_user_data(entry.Name))
            continue;
        TString text(u"Backing up: ");
        append_native(text, entry.Name);
        view.show_status(text);
        tslice();
        const TString src = in_folder(run.install_folder, entry.Name);
        const TString dest = in_folder(old_version, entry.Name);
        int code = COPY_UNCHECKED;
        if (!copy_file(dest.Str_ptr(), src.Str_ptr(), code))
            return false;
    }
    return true;
}

namespace {

// What a restore did with the files it found in the install folder and did not make.
struct TRestoreRoom {
    std::vector<std::string> kept;         // the user's, left where they are
    std::vector<std::string> moved;        // moved into OldVersion: the backup brings their names
    std::vector<std::string> not_restored; // the backup's files whose names are taken and stay so
};

bool in_names(const std::vector<plat::os::TSearchRec>& entries, const std::string& name) {
    for (const plat::os::TSearchRec& e : entries)
        if (e.Name == name)
            return true;
    return false;
}

// Made for the program and safe to delete before a restore: the record and key files have
// just been copied into OldVersion, the rest (logo, icons, package copies, reports) the
// package or the program makes again. A private key in the clear (".vkey") has no copy.
bool replaced_by_restore(const std::string& name) {
    TString n;
    append_native(n, name);
    if (!made_for_the_program(n))
        return false;
    return is_backup_copy_name(n) || !n.Contains(u".vkey", 1);
}

// A restore over an existing installation makes room for the backup's files. Only in a
// folder that holds the program's settings file are the program's own files deleted (their
// data are in OldVersion). Every other file stays where it is, unless the backup brings a
// file of the same name: then it is moved into OldVersion, or, where OldVersion holds that
// name already, that one file of the backup is not restored. Folders are not touched.
TRestoreRoom make_room_for_restore(const TString& folder, const TString& settings_name,
                                   const std::vector<plat::os::TSearchRec>& restored) {
    TRestoreRoom room;
    TString settings(folder);
    settings << u'/' << settings_name;
    const bool installation = file_exists(settings.Str_ptr());
    const TString old_version = in_folder(folder, "OldVersion");
    for (const plat::os::TSearchRec& entry : entries_of(folder)) {
        const std::string path = native_path(folder) + "/" + entry.Name;
        plat::os::TFileInfo info;
        if (!plat::os::file_info(path, info, false) || !(info.is_regular || info.is_link))
            continue;
        const bool dotted = entry.Name.find('.') != std::string::npos;
        if (installation && dotted && replaced_by_restore(entry.Name) && plat::os::remove_file(path))
            continue;
        TString name;
        append_native(name, entry.Name);
        if (!in_names(restored, entry.Name)) {
            if (!made_for_the_program(name))
                room.kept.push_back(entry.Name);
            continue;
        }
        if (!is_a_folder(old_version.Str_ptr()))
            (void)make_private_foldersP(old_version); // not made: the move below fails and says so
        if (plat::os::rename_no_replace(path, native_path(old_version) + "/" + entry.Name))
            room.moved.push_back(entry.Name);
        else
            room.not_restored.push_back(entry.Name);
    }
    for (std::vector<std::string>* names : {&room.kept, &room.moved, &room.not_restored})
        std::sort(names->begin(), names->end());
    return room;
}

void add_names(TString& text, const char16_t* heading, const std::vector<std::string>& names) {
    if (names.empty())
        return;
    if (text.IsAny())
        text << u"\n\n";
    text << heading;
    for (const std::string& n : names) {
        text << u"\n   ";
        append_native(text, n);
    }
}

// The restore names every file of the install folder that it did not make.
void tell_restore_room(const TRestoreRoom& room, const TString& install_folder, TForm* owner) {
    TString text;
    add_names(text,
              u"These files in the install folder are not part of the installation; they were left as they "
              u"were:",
              room.kept);
    TString moved(u"The backup holds files of the same names as these, so they were moved into\n   ");
    moved << in_folder(install_folder, "OldVersion") << u":";
    add_names(text, moved.Str_ptr(), room.moved);
    add_names(text, u"These files of the backup were not restored, so that the files of the same names are kept:",
              room.not_restored);
    if (text.IsAny())
        info_box(text.Str_ptr(), owner);
}

// Each failed copy has been shown already; this says where the files the folder held before
// the restore are kept, when it held any: only an install folder that was there has them
// copied into its OldVersion before the restore.
void restore_failed(const TString& failed, const TSetupRun& run, TForm* owner) {
    TString text(u"These files could not be restored:");
    text << failed;
    const TString old_version = in_folder(run.install_folder, "OldVersion");
    if (run.folder_existed && is_a_folder(old_version.Str_ptr()))
        text << u"\nYour data files as they were before are kept in:\n   " << old_version;
    info_box(text.Str_ptr(), owner);
}

// Whether the restore takes the entry: a file (never a folder, a link or a special file),
// and from another installation only its record and key files.
bool restored_entry(const TString& folder, const std::string& name, bool installation) {
    plat::os::TFileInfo info;
    if (!plat::os::file_info(native_path(folder) + "/" + name, info, false) || !info.is_regular || info.is_link)
        return false;
    TString n;
    append_native(n, name);
    return !installation || is_backup_copy_name(n) || is_key_file_name(n);
}

} // namespace

bool restore_readable(const TString& folder, TForm* owner) {
    std::vector<plat::os::TSearchRec> probe;
    const plat::os::TOsResult listed = plat::os::list_folder(native_path(folder) + "/*", probe);
    if (listed || listed.code == plat::os::ERROR_FILE_NOT_FOUND)
        return true;
    TString text(u"Cannot read the backup folder:\n   ");
    text << folder << u"\nNothing was restored.";
    info_box(text.Str_ptr(), owner);
    return false;
}

bool restores_installation(const TString& folder) {
    if (folder.IsEmpty())
        return false;
    TString program(folder);
    program << u'/' << secure_exE[0];
    return file_exists(program.Str_ptr());
}

bool restores_onto_itself(const TString& restore_folder, const TString& install_folder) {
    return restore_folder.IsAny() && install_folder.IsAny() &&
           plat::os::same_file(native_path(restore_folder), native_path(install_folder));
}

bool restore_backup(const TSetupRun& run, const TSetupView& view) {
    // Its files would be deleted to make room for themselves.
    if (restores_onto_itself(run.restore_folder, run.install_folder))
        return true;
    const bool installation = restores_installation(run.restore_folder);
    std::vector<plat::os::TSearchRec> restored;
    for (plat::os::TSearchRec& entry : entries_of(run.restore_folder))
        if (restored_entry(run.restore_folder, entry.Name, installation))
            restored.push_back(std::move(entry));
    TRestoreRoom room;
    if (run.folder_existed)
        room = make_room_for_restore(run.install_folder, run.settings_name, restored);
    TString failed;
    for (const plat::os::TSearchRec& entry : restored) {
        if (std::find(room.not_restored.begin(), room.not_restored.end(), entry.Name) != room.not_restored.end())
            continue;
        const TString src = in_folder(run.restore_folder, entry.Name);
        const TString dest = in_folder(run.install_folder, entry.Name);
        int code = COPY_UNCHECKED;
        if (!copy_file(dest.Str_ptr(), src.Str_ptr(), code, install_progress))
            failed << u"\n   " << src;
    }
    if (failed.IsAny())
        restore_failed(failed, run, view.owner);
    tell_restore_room(room, run.install_folder, view.owner);
    return failed.IsEmpty();
}

// One manifest entry: where it goes, whether it is installed at all, and its copy.

#include "setup/wizard/copy_entry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/number_text.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "records/settings/version_probe.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/checksum_copy.h"
#include "setup/copy/package_entries.h"
#include "setup/copy/setup_manifest.h"
#include "setup/wizard/insert_disk.h"
#include "setup/wizard/install_type.h"
#include "setup/wizard/step_seams.h"

namespace {

bool is_installer_entry(const TString& entry) {
    return entry.Contains(u"SETUP.EXE", 1) || TString(name_startP(entry.Str_ptr())).Eq(u"setup", 1);
}

TString in_install(const TString& folder, const char16_t* name) {
    TString path(folder);
    path << u'/' << name;
    return path;
}

TString version_text(float v) {
    DECIMALS = 3;
    TString t;
    t << static_cast<double>(v);
    return t;
}

} // namespace

bool should_copy(const TSetupRun& run, const TString& entry) {
    if (entry.Contains(u"SETUP.PHF", 1) || entry.Contains(u"AUTORUN.INF", 1))
        return false;
    if (entry.Contains(u"32.exe", 1))
        return run.platform_bits == 32;
    if (entry.Contains(u"64.exe", 1))
        return run.platform_bits == 64;
    // A client leaves the data files on the server.
    if (run.server_data_folder.IsAny())
        return client_installs(entry, run.settings_name);
    return true;
}

bool advance_progress(TSetupRun& run, int64_t bytes, int& percent) {
    if (run.total_bytes == 0)
        run.total_bytes = run.bytes_done * 10 + 1;
    run.bytes_done += bytes;
    const int64_t disks = std::max<int64_t>(NUM_disks, 1);
    const int64_t position = (run.bytes_done * 100 / run.total_bytes - 100 + int64_t{run.disk_number} * 100) / disks;
    percent = static_cast<int>(std::clamp<int64_t>(position, 0, 100));
    return !run.cancel_flag;
}

char entry_letter(TEntryResult result) {
    switch (result) {
    case TEntryResult::copied: return 'Y';
    case TEntryResult::failed: return '?';
    case TEntryResult::stopped: return 'X';
    case TEntryResult::no_previous_version: return 'F';
    case TEntryResult::broken: return 0;
    }
    return 0;
}

TEntryResult check_versions(TSetupRun& run) {
    const TString program = in_install(run.install_folder, secure_exE[0]);
    run.installed_version = version_num(program.Str_ptr());
    if (run.installed_version <= 0 && SU_DISK_type == 'U') {
        if (msg_box(u"The folder that you are installing this update to,\n    does not have a version of the "
                    u"software in it.\nWhen installing an update you should install\n    it to the same folder "
                    u"where your previous version is.\n\nAre you sure you want to install to this folder?\n\n"
                    u"Click 'Yes' if this computer does not have a previous version.\nClick 'No' to change to the "
                    u"folder with the previous version.",
                    u"No Previous Version:", mb::YESNO | mb::ICONWARNING) != mb::IDYES)
            return TEntryResult::no_previous_version;
    } else if (run.installed_version > run.package_version) {
        TString text(u"The software you are installing is an old version!\n\nAre you sure you want to setup an "
                     u"old version (v ");
        text << version_text(run.package_version) << u")\nof the software and erase the new one (v "
             << version_text(run.installed_version) << u")\ncurrently on your hard drive?";
        // Yes erases the newer installation: No is the default.
        if (msg_box(text.Str_ptr(), u"Old Version:", mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2) != mb::IDYES) {
            run.cancel_flag = true;
            return TEntryResult::stopped;
        }
    }
    return TEntryResult::copied;
}

namespace {

// Where the entry goes, and whether it is skipped; the installer's own entry becomes the
// uninstaller.
TString entry_destination(TSetupRun& run, const TString& entry, bool& skip) {
    if (is_installer_entry(entry)) {
        // Always under the one name the user is told to run. A running uninstaller is no
        // obstacle here: the copy writes a new file and renames it over the old one.
        const TString dest = in_install(run.install_folder, UNINSTALLER_NAME);
        run.uninstaller_path = dest;
        return dest;
    }
    TString name(name_startP(entry.Str_ptr()));
    name.Replace(u"-full.exe", u".exe", 1);
    // Restored keys are the user's; the package's stand-ins must not replace them.
    skip = (run.folder_existed && run.restore_folder.IsAny() && entry.Contains(u"Ntru", 1)) ||
           entry.Contains(u"MacIcon", 1);
    return in_install(entry_folder(name, run.install_folder, run.data_folder), name.Str_ptr());
}

// Earlier installs kept their uninstaller under a second name at every other update; once
// the new one is in place, that copy would only be a stale program of the same kind.
void remove_spare_uninstaller(const TSetupRun& run) {
    const TString spare = in_install(run.install_folder, SPARE_UNINSTALLER_NAME);
    plat::os::TFileInfo info;
    if (!plat::os::file_info(native_path(spare), info, false) || !info.exists || !(info.is_regular || info.is_link))
        return;
    // A link goes itself, never what it points at. One that stays is named by the uninstall.
    (void)plat::os::remove_file(native_path(spare));
}

void show_entry(const TSetupView& view, const char16_t* what, const TString& dest) {
    TString text(what);
    text << dest;
    view.show_status(text);
    tslice();
}

// A skipped entry still moves the progress and the file index on.
void skip_entry(TSetupRun& run, const TSetupView& view, const TString& dest) {
    show_entry(view, u"Skipping:  ", dest);
    int percent = 0;
    (void)advance_progress(run, run.FileSize[run.file_index], percent); // a skip is no copy to stop
    view.show_progress(percent);
    ++run.file_index;
}

TEntryResult copy_help_folder(const TString& src, const TString& dest) {
    (void)make_private_foldersP(dest); // a folder that cannot be made fails the first copy below
    std::vector<plat::os::TSearchRec> files;
    const plat::os::TOsResult listed = plat::os::list_folder(native_path(src) + "/*", files);
    if (!listed && listed.code != plat::os::ERROR_FILE_NOT_FOUND) {
        TString error(u"Cannot read the help folder:\n   ");
        error << src;
        debug_msg(error.Str_ptr(), 1);
        return TEntryResult::broken;
    }
    for (const plat::os::TSearchRec& f : files) {
        TString from(src);
        from << u'/';
        append_native(from, f.Name);
        TString to(dest);
        to << u'/';
        append_native(to, f.Name);
        int code = COPY_UNCHECKED;
        if (!copy_file(to.Str_ptr(), from.Str_ptr(), code, install_progress)) {
            TString error(u"Cannot copy help file:\n   ");
            error << from << u"\n   to:\n   ";
            append_native(error, f.Name);
            debug_msg(error.Str_ptr(), 1);
            return TEntryResult::broken;
        }
    }
    return TEntryResult::copied;
}

// A record file through its conversion, any other file by a checked copy.
TEntryResult copy_one_file(TSetupRun& run, const TString& src, const TString& dest) {
    int& code = run.FileParity[run.file_index];
    if (run.convert_flag) {
        const signed char converted = convert_data(dest.Str_ptr(), src.Str_ptr(), code, install_progress);
        if (converted == 0)
            return TEntryResult::broken;
        if (converted > 0)
            return TEntryResult::copied;
    }
    if (copy_file(dest.Str_ptr(), src.Str_ptr(), code, install_progress))
        return TEntryResult::copied;
    run.all_copied = false;
    return TEntryResult::failed;
}

} // namespace

TEntryResult copy_entry(TSetupRun& run, const TSetupView& view) {
    if (run.file_index > run.FromPath.Upper()) {
        if (!insert_disk(run, run.disk_number + 1, view)) {
            run.cancel_flag = true;
            return TEntryResult::stopped;
        }
        run.file_index = 1;
    }
    if (!run.version_checked) {
        run.version_checked = true;
        const TEntryResult versions = check_versions(run);
        if (versions != TEntryResult::copied)
            return versions;
    }
    const TString entry = run.FromPath[run.file_index];
    TString src = package_folder();
    src << entry;
    bool skip = false;
    const TString dest = entry_destination(run, entry, skip);
    if (skip) {
        skip_entry(run, view, dest);
        return TEntryResult::copied;
    }
    show_entry(view, u"Copying To:  ", dest);
    const TEntryResult result = is_help_entry(entry) ? copy_help_folder(src, dest) : copy_one_file(run, src, dest);
    if (result == TEntryResult::copied && is_installer_entry(entry))
        remove_spare_uninstaller(run);
    if (result == TEntryResult::broken) {
        run.cancel_flag = true;
        return result;
    }
    ++run.file_index;
    return result;
}

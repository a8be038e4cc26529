// One manifest entry: where it goes, whether it is installed at all, and its copy.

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
#include "setup/wizard/install_type.h"
#include "setup/wizard/setup_form.h"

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

bool TpSetupForm::ShouldCopy(const TString& entry) {
    if (entry.Contains(u"SETUP.PHF", 1) || entry.Contains(u"AUTORUN.INF", 1))
        return false;
    if (entry.Contains(u"32.exe", 1))
        return run_.platform_bits == 32;
    if (entry.Contains(u"64.exe", 1))
        return run_.platform_bits == 64;
    // A client leaves the data files on the server.
    if (run_.server_data_folder.IsAny())
        return client_installs(entry, run_.settings_name);
    return true;
}

bool TpSetupForm::show_progress(int64_t bytes) {
    if (run_.total_bytes == 0)
        run_.total_bytes = run_.bytes_done * 10 + 1;
    run_.bytes_done += bytes;
    const int64_t disks = std::max<int64_t>(NUM_disks, 1);
    const int64_t position = (run_.bytes_done * 100 / run_.total_bytes - 100 + int64_t{run_.disk_number} * 100) / disks;
    pProgressBar->SetPosition(static_cast<int>(std::clamp<int64_t>(position, 0, 100)));
    return !run_.cancel_flag;
}

bool TpSetupForm::ShowProgress(int64_t bytes) { return show_progress(bytes); }

namespace {

// The letters stand where the copy loop reads them; inside, each step says what happened.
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

} // namespace

char TpSetupForm::CopyFileW() {
    if (run_.file_index > run_.FromPath.Upper()) {
        if (!InsertDisk(run_.disk_number + 1)) {
            run_.cancel_flag = true;
            return entry_letter(TEntryResult::stopped);
        }
        run_.file_index = 1;
    }
    if (!run_.version_checked) {
        run_.version_checked = true;
        const TEntryResult versions = CheckVersions();
        if (versions != TEntryResult::copied)
            return entry_letter(versions);
    }
    const TString entry = run_.FromPath[run_.file_index];
    TString src = package_folder();
    src << entry;
    bool skip = false;
    const TString dest = EntryDestination(entry, skip);
    if (skip) {
        SkipEntry(dest);
        return entry_letter(TEntryResult::copied);
    }
    show_entry(u"Copying To:  ", dest);
    const TEntryResult result = is_help_entry(entry) ? CopyHelpFolder(src, dest) : CopyOneFile(src, dest);
    if (result == TEntryResult::copied && is_installer_entry(entry))
        RemoveSpareUninstaller();
    if (result == TEntryResult::broken) {
        run_.cancel_flag = true;
        return entry_letter(result);
    }
    ++run_.file_index;
    return entry_letter(result);
}

TEntryResult TpSetupForm::CheckVersions() {
    const TString program = in_install(run_.install_folder, secure_exE[0]);
    run_.installed_version = version_num(program.Str_ptr());
    if (run_.installed_version <= 0 && SU_DISK_type == 'U') {
        if (msg_box(u"The folder that you are installing this update to,\n    does not have a version of the "
                    u"software in it.\nWhen installing an update you should install\n    it to the same folder "
                    u"where your previous version is.\n\nAre you sure you want to install to this folder?\n\n"
                    u"Click 'Yes' if this computer does not have a previous version.\nClick 'No' to change to the "
                    u"folder with the previous version.",
                    u"No Previous Version:", mb::YESNO | mb::ICONWARNING) != mb::IDYES)
            return TEntryResult::no_previous_version;
    } else if (run_.installed_version > run_.package_version) {
        TString text(u"The software you are installing is an old version!\n\nAre you sure you want to setup an "
                     u"old version (v ");
        text << version_text(run_.package_version) << u")\nof the software and erase the new one (v "
             << version_text(run_.installed_version) << u")\ncurrently on your hard drive?";
        if (msg_box(text.Str_ptr(), u"Old Version:", mb::YESNO | mb::ICONWARNING) != mb::IDYES) {
            run_.cancel_flag = true;
            return TEntryResult::stopped;
        }
    }
    return TEntryResult::copied;
}

TString TpSetupForm::EntryDestination(const TString& entry, bool& skip) {
    if (is_installer_entry(entry)) {
        // Always under the one name the user is told to run. A running uninstaller is no
        // obstacle here: the copy writes a new file and renames it over the old one.
        const TString dest = in_install(run_.install_folder, UNINSTALLER_NAME);
        run_.uninstaller_path = dest;
        return dest;
    }
    TString name(name_startP(entry.Str_ptr()));
    name.Replace(u"-full.exe", u".exe", 1);
    // Restored keys are the user's; the package's stand-ins must not replace them.
    skip = (run_.folder_existed && run_.restore_folder.IsAny() && entry.Contains(u"Ntru", 1)) ||
           entry.Contains(u"MacIcon", 1);
    return in_install(entry_folder(name, run_.install_folder, run_.data_folder), name.Str_ptr());
}

// Earlier installs kept their uninstaller under a second name at every other update; once
// the new one is in place, that copy would only be a stale program of the same kind.
void TpSetupForm::RemoveSpareUninstaller() {
    const TString spare = in_install(run_.install_folder, SPARE_UNINSTALLER_NAME);
    plat::os::TFileInfo info;
    if (!plat::os::file_info(native_path(spare), info, false) || !info.exists || !(info.is_regular || info.is_link))
        return;
    // A link goes itself, never what it points at. One that stays is named by the uninstall.
    (void)plat::os::remove_file(native_path(spare));
}

void TpSetupForm::show_entry(const char16_t* what, const TString& dest) {
    TString text(what);
    text << dest;
    pMessage->SetCaption(text.Str_ptr());
    tslice();
}

void TpSetupForm::SkipEntry(const TString& dest) {
    show_entry(u"Skipping:  ", dest);
    show_progress(run_.FileSize[run_.file_index]);
    ++run_.file_index;
}

TEntryResult TpSetupForm::CopyHelpFolder(const TString& src, const TString& dest) {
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

TEntryResult TpSetupForm::CopyOneFile(const TString& src, const TString& dest) {
    int& code = run_.FileParity[run_.file_index];
    if (run_.convert_flag) {
        const signed char converted = convert_data(dest.Str_ptr(), src.Str_ptr(), code, install_progress);
        if (converted == 0)
            return TEntryResult::broken;
        if (converted > 0)
            return TEntryResult::copied;
    }
    if (copy_file(dest.Str_ptr(), src.Str_ptr(), code, install_progress))
        return TEntryResult::copied;
    run_.all_copied = false;
    return TEntryResult::failed;
}

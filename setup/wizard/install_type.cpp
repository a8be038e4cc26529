/*
 * Asks how the software is to be set up and fills the folders and platform bits the step points
 * to. prep_copy repeats the question until it is settled: a local choice goes on to
 * set_local_folders, a client's is finished inside choose_server_file, and a cancelled or refused
 * one ends the step with false. Then come the BUSY.TXT question, the copy controls and the removal
 * of the old log, which need the final install folder.
 */
#include "setup/wizard/install_type.h"

#include <optional>

#include "forms/base/base_form.h"
#include "forms/dialogs/file_dialogs.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_parts.h"
#include "platform/os/user_dirs.h"
#include "platform/os/volumes.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/folder_rules.h"

namespace {

constexpr char16_t CLIENT_NOTICE[] =
    u"You have chosen to install the software as a client\nthat will access the data files on the server.\n\n"
    u"In order to do that, you need to indicate which folder on the\nserver has the data files.  Click 'OK' below, "
    u"then on the next\nwindow, find any data file on the server and double-click it.\n      (All data files end in "
    u".PHF)";

// The answers of the question box: its first, second and third button.
constexpr int FIRST = 3, SECOND = 4, THIRD = 5;

// `folders` still needs set_local_folders, while `busy_check` skips it: a client's folders are
// already chosen, and that call would blank the server data folder again.
enum class TNext { ask_again, folders, busy_check, stop };

bool is_mac(const TInstallTypeStep& step) { return step.host_name == u"Mac"; }

// A path whose volume cannot be found counts as local, so a client's file there is turned down and
// the question asked again.
bool on_network_volume(const TString& path) {
    const std::optional<plat::os::TVolume> volume = plat::os::volume_of_path(native_path(path));
    return volume && volume->drive_type == plat::os::DRIVE_REMOTE;
}

// The client's choice of a data file on the server.
TNext choose_server_file(TInstallTypeStep& step) {
    info_box(CLIENT_NOTICE, step.owner);
    TString title(u"Find and double-click any ");
    title << default_diR << u" data file on the server:";
    TString file;
    if (!open_dialog(file, step.owner, title.Str_ptr(), u"Data Files (*.PHF)|*.PHF", nullptr, u"PHF", 0))
        return TNext::stop;
    const bool remote = on_network_volume(file);
    if (remote && last_part(file).Contains(u".PHF", 1)) {
        TString folder;
        append_native(folder, plat::os::folder_part(native_path(file)));
        *step.server_data_folder = folder;
        return step.new_folder(false) ? TNext::busy_check : TNext::stop;
    }
    // The title ends in a colon, which is cut before the extra clause for a file on this computer.
    // A remote file with the wrong name gets the title alone.
    TString answer = title;
    if (!remote)
        answer.Truncate(answer.Length() - 1) << u"\n   instead of choosing one on your computer";
    info_box(answer.Str_ptr(), step.owner);
    return TNext::ask_again;
}

// A single user's or a server's folders: the data stay with the program unless the program
// goes where an ordinary user cannot write, in which case they go to the user's data folder.
bool set_local_folders(TInstallTypeStep& step) {
    *step.server_data_folder = u"";
    // This comes first because the wizard's choice may change the install folder, which the test
    // below reads.
    if (!step.new_folder(false))
        return false;
    if (step.install_folder->Contains(u"Program Files", 1)) {
        TString data;
        append_native(data, plat::os::data_home());
        // Only the last part of the install folder is kept: "/mnt/c/Program Files/Zelvane" gives
        // "/Zelvane" below data_home().
        data << u"/" << last_part(*step.install_folder);
        *step.data_folder = data;
        (void)plat::os::make_folders(native_path(data), 0700); // a missing folder fails its copies, which tell
    }
    return true;
}

TNext ask_install_type(TInstallTypeStep& step) {
    TString text;
    install_type_text(text, *step.install_folder, step.host_name);
    const bool mac = is_mac(step);
    const int answer = ui().form_msg_box(step.owner, nullptr, text.Str_ptr(), u"Install type:",
                                         mac ? u"Crossover (64-Bit)" : u"Single User or Server", u"Change Folder...",
                                         mac ? u"Playonmac (32-Bit)" : u"Client", TBoxAlign::left, 0, false);
    if (answer != FIRST && answer != SECOND && answer != THIRD)
        return TNext::stop;
    // Every answer but the third sets 64, 'Change Folder...' included. That does no harm when the
    // question comes again, as the next choice sets the bits anew.
    if (mac)
        *step.platform_bits = answer == THIRD ? 32 : 64;
    if (answer == SECOND)
        return step.new_folder(true) ? TNext::ask_again : TNext::stop;
    // The third button means a client only off the Mac; there it chose 32 bits and the folders are
    // set up locally.
    if (answer == THIRD && !mac)
        return choose_server_file(step);
    return TNext::folders;
}

// Other users still running the software from this folder leave a BUSY.TXT in it.
bool others_agree(const TInstallTypeStep& step) {
    TString busy = *step.install_folder;
    busy << u"/BUSY.TXT";
    if (!plat::os::path_exists(native_path(busy)))
        return true;
    TString text(u"Some users on the network are running\nthe software you are trying to install.\n\n"
                 u"All users should exit the software, before installing.\n   (");
    text << busy << u")\n\nInstall anyway?";
    return msg_box(text.Str_ptr(), u"Warning:", mb::YESNO | mb::ICONSTOP) == mb::IDYES;
}

} // namespace

void install_type_text(TString& text, const TString& install_folder, const TString& host_name) {
    text = u"The software will be installed in:\n    ";
    text << install_folder;
    if (host_name == u"Mac")
        text << u"\n\nTo install in a different folder,\nclick on 'Change Folder...'\n\nWhich are you using?";
    else
        text << u"\n\nHow should it be setup?\n   for a single user,\n   as a server to be accessed over the "
                u"network or,\n   as a client that will access the data on the server?";
}

bool prep_copy(TInstallTypeStep& step) {
    for (;;) {
        TNext next = ask_install_type(step);
        if (next == TNext::ask_again)
            continue;
        if (next == TNext::stop)
            return false;
        if (next == TNext::folders && !set_local_folders(step))
            return false;
        break;
    }
    // Asked only after the loop, since 'Change Folder...' may have moved the install folder and
    // BUSY.TXT is looked for in the final one.
    if (!others_agree(step))
        return false;
    // This callback may be left empty, and calling an empty std::function would throw. new_folder
    // has no such test, so the caller must set it before the step runs.
    if (step.show_copy_controls)
        step.show_copy_controls();
    TString debug = *step.install_folder;
    debug << u"/Debug.txt";
    (void)plat::os::remove_file(native_path(debug)); // an old log only
    return true;
}

// A manifest count of 0 passes on any drive. With 2 disks, drive 'A' gets the box and false, while
// 'C' passes.
bool check_disk(int num_disks, char drive) {
    if (num_disks == 0 || (drive != 'A' && drive != 'B'))
        return true;
    TString text(u"Installing from drive: ");
    text << static_cast<char16_t>(drive) << u"\nCD files";
    msg_box(text.Str_ptr(), u"Bad Install:", mb::OK | mb::ICONINFORMATION);
    return false;
}

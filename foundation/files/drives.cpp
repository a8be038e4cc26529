// Drives: free space, readiness, serial numbers, write protection, and the folders that
// hold the program's record files.
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/number_text.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/state_resets.h"
#include "platform/os/user_dirs.h"
#include "platform/os/volumes.h"

// Answers questions about a drive letter or folder (room, readiness, serial number, write
// protection) and walks the volumes for folders that hold the known record files. Letters are
// turned into volumes by volume_for, which the letter-based checks share. The walk starts in
// find_phf_folders, which runs append_phf_folders on each root; that one recurses, and
// any_phf_file tests one folder at a time. phf_file_lisT must be set before the walk. data_foldeR
// and app_foldeR hold the folders the walk leaves out, and drive_msG keeps the low-space message
// to one showing.
bool drive_msG = false;
TString data_foldeR;
TString app_foldeR;
// An array that must end with a null entry, because the scan in any_phf_file stops there and knows
// no count.
const char16_t** phf_file_lisT = nullptr;
// Compared with nesting(): a folder beyond this depth is still tested itself, but its subfolders
// are not entered.
int MAX_FILE_NESTING = 3;
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(drive_msG, data_foldeR, app_foldeR, phf_file_lisT, MAX_FILE_NESTING);

namespace {

// A letter below 'A' means the drive of the current folder.
std::optional<plat::os::TVolume> volume_for(char drive) {
    // Folded to a capital first, otherwise 'c' and 'C' would reach volume_of_letter as different
    // letters.
    if (drive >= 'a' && drive <= 'z')
        drive = static_cast<char>(drive - 'a' + 'A');
    if (drive < 'A')
        return plat::os::volume_of_path(plat::os::current_folder());
    return plat::os::volume_of_letter(drive);
}

// An empty string counts as having no slash, so a caller that then adds one turns it into the root
// "/".
bool ends_with_slash(const TString& s) { return s.Length() > 0 && s.Str_ptr()[s.Length() - 1] == u'/'; }

// Folder levels below the root of the folder's drive, the root itself counting as one.
int nesting(const TString& folder) {
    // The count expects a closing slash. With the volume root "/media/x", the folder "/media/x/a/"
    // has 4 slashes and the root with its added slash has 3, so the result is 4 - 3 + 1 = 2.
    std::string path = native_path(folder);
    int slashes = 0;
    for (char c : path)
        slashes += c == '/';
    std::optional<plat::os::TVolume> volume = plat::os::volume_of_path(path);
    // Without a volume the plain count is the same answer as for the root "/", where one slash is
    // subtracted and one added.
    if (!volume)
        return slashes;
    int root_slashes = 0;
    for (char c : volume->root + (volume->root == "/" ? "" : "/"))
        root_slashes += c == '/';
    return slashes - root_slashes + 1;
}

} // namespace

// Every path returns true: a shortage leads to a message, not to a refusal. Drive 0 skips the
// check altogether, and so does a volume whose free space cannot be read.
bool enough_room(TDiskFile& file, char drive) {
    if (drive == 0)
        return true;
    std::optional<plat::os::TVolume> volume = volume_for(drive);
    uint64_t free_bytes = 0;
    if (!volume || !plat::os::volume_free_space(*volume, free_bytes))
        return true;
    int size = file.Size();
    // A negative size is taken as 0, since the cast to an unsigned type would turn it into a huge
    // number and raise the message for nothing.
    if (free_bytes >= static_cast<uint64_t>(size < 0 ? 0 : size) || drive_msG)
        return true;
    DECIMALS = 3;
    TString msg(u"The space on the drive/folder: ");
    append_native(msg, volume->root);
    // 1048576 is 1024 * 1024, so a file of 1572864 bytes comes to 1.5 MB.
    msg << u"/\nis: " << static_cast<double>(free_bytes) / 1048576.0 << u" MB but the file:\n"
        << file.Name() << u" is: " << static_cast<double>(size) / 1048576.0 << u" MB\n\nWill assume it is big enough.";
    info_box(msg.Str_ptr(), nullptr);
    drive_msG = true;
    return true;
}

// Ready means that the volume's information can be read; the serial number is fetched only because
// the call needs somewhere to put it.
bool volume_ready(char16_t drive) {
    std::optional<plat::os::TVolume> volume = volume_for(static_cast<char>(drive));
    uint32_t serial = 0;
    return volume && plat::os::volume_information(*volume, serial);
}

// Returns the serial number cut to its last nine decimal digits, or -1, -2 or -3 on failure. A
// label buffer must have room for 32 characters, and it is left untouched when the call fails.
int volume_sn(char drive, char16_t* label) {
    std::optional<plat::os::TVolume> volume = volume_for(drive);
    if (!volume)
        return -3;
    uint32_t serial = 0;
    plat::os::TOsResult r = plat::os::volume_information(*volume, serial);
    if (!r) {
        // The listed system codes are grouped into two results; any other code gives -3, the same
        // as a letter without a volume.
        switch (r.code) {
        case 21:
        case 13: return -1;
        case 1005:
        case 1122:
        case 1785: return -2;
        default: return -3;
        }
    }
    if (label) {
        std::u16string text;
        TString wide;
        append_native(wide, volume->label);
        // At most 31 characters are copied, which leaves the last of the 32 places for the closing
        // zero.
        int n = wide.Length() < 31 ? wide.Length() : 31;
        for (int i = 0; i < n; ++i)
            label[i] = wide.Str_ptr()[i];
        label[n] = 0;
    }
    // The remainder lies between 0 and 999999999, so it fits an int and cannot be mistaken for a
    // negative error result: 4294967295 becomes 294967295.
    return static_cast<int>(serial % 1000000000u);
}

// True means write-protected or not readable at all. A caller that passes serial can tell the two
// apart by the negative code stored there, except for a letter below 'A', where serial is not
// written.
bool floppy_wp(char drive, unsigned long* serial) {
    if (drive >= 'a' && drive <= 'z')
        drive = static_cast<char>(drive - 'a' + 'A');
    if (drive < 'A')
        return true;
    char16_t label[32] = u"DISK";
    int sn = volume_sn(drive, label);
    if (sn < 0) {
        // The code goes through long before it becomes unsigned, so a caller that casts the value
        // back to long sees -1, -2 or -3 again.
        if (serial)
            *serial = static_cast<unsigned long>(static_cast<long>(sn));
        return true;
    }
    if (serial)
        *serial = static_cast<unsigned long>(sn);
    // The read-only flag is consulted for A and B alone; another drive whose serial number could
    // be read is reported as not protected.
    if (drive != 'A' && drive != 'B')
        return false;
    std::optional<plat::os::TVolume> volume = volume_for(drive);
    return !volume || volume->read_only;
}

// Finds out by trying: the folder counts as protected when a new file cannot be opened for writing
// in it. A null or empty folder becomes the root "/".
bool path_wp(const char16_t* folder) {
    TString base(folder ? folder : u"");
    if (!ends_with_slash(base))
        base << u'/';
    base << u"Dummy";
    TString name;
    // Looks for a name that is not taken, Dummy1.txt, then Dummy2.txt and so on, because opening
    // with "wt" would empty an existing file and the probe is deleted afterwards.
    for (int n = 1;; ++n) {
        name = base;
        name << n << u".txt";
        if (!file_exists(name.Str_ptr()))
            break;
    }
    TDiskFile file;
    if (!file.Open(name.Str_ptr(), u"wt"))
        return true;
    file.Close();
    (void)delete_file(name.Str_ptr()); // an empty probe of our own; nothing of the user's
    return false;
}

// Adds the folder at most once, on the first file that matches an entry of phf_file_lisT. The
// caller's folder text gains a closing slash as a side effect, while the entry in the list is
// stored without it.
void any_phf_file(TListN<TString>& list, TString& folder) {
    if (!ends_with_slash(folder))
        folder << u'/';
    if (!phf_file_lisT)
        return;
    TString pattern(folder);
    pattern << u"*.PHF";
    TString name;
    while (file_search(name, pattern.Str_ptr(), false)) {
        if (name.Contains(u"History", 1))
            continue;
        for (const char16_t** known = phf_file_lisT; *known; ++known) {
            if (name.Match(*known, 1) == 4 || name.Match(*known, 1) == 3) {
                TString found(folder);
                // The length test keeps the root as "/" instead of cutting it to an empty text.
                if (found.Length() > 1)
                    found.Truncate(found.Length() - 1);
                list.Add(found);
                // Leaving the loop early requires this call. Otherwise the search would stay open,
                // and a later one with the same pattern would resume in the middle.
                stop_file_search();
                return;
            }
        }
    }
}

// Tests the folder itself first, then decides whether to go deeper. The slash is added before the
// comparison because the two remembered folders are stored with one.
void append_phf_folders(TListN<TString>& list, TString& folder) {
    if (!ends_with_slash(folder))
        folder << u'/';
    // Returning here leaves out the whole branch below these folders, not just their own files.
    if (folder == data_foldeR || folder == app_foldeR)
        return;
    any_phf_file(list, folder);
    if (nesting(folder) > MAX_FILE_NESTING)
        return;
    std::string native = native_path(folder);
    std::optional<plat::os::TVolume> volume = plat::os::volume_of_path(native);
    uint32_t serial = 0;
    // A known volume that cannot be read ends this branch; a path that belongs to no volume is
    // still listed.
    if (volume && !plat::os::volume_information(*volume, serial))
        return;
    std::vector<plat::os::TSearchRec> entries;
    (void)plat::os::list_folder(native + "*", entries);
    for (const plat::os::TSearchRec& rec : entries) {
        // Passing over names with a dot keeps out "." and "..", which would send the recursion
        // round in circles. It also means that a folder such as "data.old" is not entered.
        if (!(rec.Attr & plat::os::FILE_ATTRIBUTE_DIRECTORY) || rec.Name.find('.') != std::string::npos)
            continue;
        TString sub(folder);
        append_native(sub, rec.Name);
        append_phf_folders(list, sub);
    }
}

// Rebuilds the list from nothing. Without phf_file_lisT it reports the problem and returns before
// the old list is emptied.
void find_phf_folders(TListN<TString>& list, bool remember) {
    if (!phf_file_lisT) {
        debug_msg(u"phf_file_lisT[] has not been initialized", 1);
        return;
    }
    show_hourglass();
    list.Destroy();
    // With remember false the two folders keep what an earlier call stored. While they are empty
    // nothing is left out, since a folder in the walk is at least "/".
    if (remember) {
        get_cur_dir(data_foldeR);
        get_dir(app_foldeR, exe_namE.Str_ptr());
    }
    for (const plat::os::TVolume& volume : plat::os::volume_table()) {
        // The two types below removable are "unknown" and "root does not exist", so neither offers
        // a folder to walk.
        if (volume.drive_type < plat::os::DRIVE_REMOVABLE)
            continue;
        TString root;
        append_native(root, volume.root);
        append_phf_folders(list, root);
    }
    list.Sort(1);
    remove_hourglass();
}

// The ZIP step of the encrypted-file container, over the ZIP archive class.
#include "crypto/zipstep/zip_step.h"

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "crypto/container/room_check.h"
#include "crypto/erase/erase_plain.h"
#include "crypto/erase/secure_erase.h"
#include "crypto/names/derived_names.h"
#include "crypto/names/random_names.h"
#include "crypto/workfile/clear_output.h"
#include "crypto/workfile/work_file.h"
#include "crypto/workfile/work_journal.h"
#include "crypto/zipstep/erase_packed.h"
#include "crypto/zipstep/namesake_question.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_faults.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_walk.h"
#include "platform/os/path_parts.h"
#include "platform/zip/merge_preview.h"
#include "platform/zip/pack_scan.h"
#include "platform/zip/private_folder.h"
#include "platform/zip/zip_file.h"
#include "platform/zip/zip_store.h"

namespace {

const int zip_compressioN[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 18, 19, 97, 98, 0};
const char* const zip_suffiX[] = {"zip0", "zip1", "zip2", "zip3", "zip4", "zipm", "zipt", "zip",  "dfl64",
                                  "pkw",  "bzip", "lmza", "itrs", "lz77", "wavp", "PPMD", nullptr};

// Unpacked plain text that must not stay behind goes through the secure erase; what could not
// be overwritten is collected in `told`.
plat::zip::TDiscardEntry erase_discarded(TString& told) {
    return [&told](const plat::os::TFolderEntry& entry) { (void)erase_plain_entry(entry, told); };
}

struct THourglass {
    THourglass() { show_hourglass(); }
    ~THourglass() { remove_hourglass(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

void append_message(TString& text, const std::string& message) { append_native(text, message); }

// The file or folder to pack is there, and an archive file already there may be replaced.
bool ready_to_pack(const TString& path, const TString& archive, bool no_prompt) {
    if (!file_exists(path.Str_ptr())) {
        TString msg(u"The file/folder to be compressed:\n   ");
        msg << path << u"\ndoes not exist.";
        info_box(msg.Str_ptr(), nullptr);
        return false;
    }
    if (no_prompt || !file_exists(archive.Str_ptr()))
        return true;
    return agree_to_overwrite(archive);
}

// Packs the file or folder into the archive file: empty on success, else what failed, to be
// followed by the source's path.
TString pack_to_file(const TString& path, const TString& archive, bool folder, plat::zip::TPackReport& packed) {
    const std::string native_archive = native_path(archive);
    const std::string native_source = native_path(without_slash(path));
    TString failure;
    if (folder) {
        if (plat::zip::TZipResult r = plat::zip::TZipFile::ZipDirectoryContents(native_archive, native_source, &packed);
            !r) {
            append_message(failure, r.message);
            failure << u"\nwhile compressing the folder:\n   ";
        }
        return failure;
    }
    plat::zip::TZipFile zip;
    if (plat::zip::TZipResult r = zip.Open(native_archive, plat::zip::TZipFile::TMode::Write); !r) {
        append_message(failure, r.message);
        failure << u"\nwhile creating the file:\n   ";
        return failure;
    }
    // The file's own permission bits go with it, as a folder's files' do: a script comes back
    // runnable.
    zip.KeepModes();
    if (plat::zip::TZipResult a = zip.Add(native_source); !a) {
        append_message(failure, a.message);
        failure << u"\nwhile compressing the file:\n   ";
    } else if (plat::zip::TZipResult c = zip.Close(); !c) {
        append_message(failure, c.message);
        failure << u"\nwhile compressing the file:\n   ";
    }
    return failure;
}

// The source goes once its archive is complete; of a folder only what the archive holds.
void erase_packed_source(const TString& path, bool folder, const plat::zip::TPackReport& packed) {
    TString source(path);
    if (folder) {
        if (const TString stays = erase_packed(source, packed); !stays.IsEmpty()) {
            TString msg(u"Cannot erase the original file: these stay where they are:\n");
            msg << stays;
            debug_msg(msg.Str_ptr(), 1);
        }
    } else if (!erase_file(source)) {
        debug_msg(u"Cannot erase the original file", 1);
    }
}

} // namespace

const char* zip_suffix(int method) {
    for (int i = 0; zip_compressioN[i]; ++i)
        if (zip_compressioN[i] == method)
            return zip_suffiX[i];
    return nullptr;
}

char zip_compress(TString& path, bool no_prompt, int* saved, bool erase_source) {
    TString archive(path);
    change_suffix(archive, "zip");
    return zip_compress_to(path, archive, no_prompt, saved, erase_source);
}

char zip_compress_to(TString& path, const TString& archive, bool no_prompt, int* saved, bool erase_source) {
    if (saved)
        *saved = 0;
    if (!ready_to_pack(path, archive, no_prompt))
        return 'E';
    THourglass hourglass;
    const bool folder = is_a_folder(path.Str_ptr());
    plat::zip::TPackReport packed;
    if (TString failure = pack_to_file(path, archive, folder, packed); failure.Length() > 0) {
        // The archive holds the source in the clear, however far it got.
        TString told;
        (void)erase_plain(archive, told);
        failure << path;
        add_told(failure, told);
        debug_msg(failure.Str_ptr(), 1);
        return 'E';
    }

    const int archive_size = file_size(archive.Str_ptr());
    const int saving = folder ? 1 : file_size(path.Str_ptr()) - archive_size;
    if (saving <= 0) {
        erase_plain_or_tell(archive);
        return '=';
    }
    if (erase_source)
        erase_packed_source(path, folder, packed);
    path = archive;
    if (saved)
        *saved = saving;
    return 'Y';
}

char zip_compress_into(const TString& path, plat::zip::TArchiveStore& store, plat::zip::TPackReport* report,
                       TString* why) {
    THourglass hourglass;
    const bool folder = is_a_folder(path.Str_ptr());
    const std::string native_source = native_path(without_slash(path));
    plat::zip::TZipResult r;
    if (folder) {
        r = plat::zip::TZipFile::ZipDirectoryContents(store, native_source, report);
    } else {
        plat::zip::TZipFile zip;
        r = zip.Open(store, native_source);
        if (r) {
            zip.KeepModes(); // as above
            r = zip.Add(native_source);
        }
        if (r)
            r = zip.Close();
    }
    if (!r) {
        // Whatever the store holds is the source in the clear.
        store.Clear();
        TString failure;
        append_message(failure, r.message);
        if (why) {
            *why = failure;
            return 'E';
        }
        failure << u"\nwhile compressing:\n   " << path;
        debug_msg(failure.Str_ptr(), 1);
        return 'E';
    }
    if (!folder && static_cast<long long>(store.Size()) >= file_size(path.Str_ptr())) {
        store.Clear();
        return '=';
    }
    return 'Y';
}

char zip_decompress(TString& zip, bool is_file, TString& err) {
    err = u"";
    TString target(zip);
    if (!orig_suffix(target, is_file))
        return 'E';
    return zip_decompress_to(zip, target, is_file, err);
}

namespace {

// The folder the target goes into, held by its descriptor from the moment it is checked (the
// user's own way to it may go through links), and the target's name there: everything the
// unpacking makes, checks and moves is reached through that folder, whatever another user who
// may write into it does to its names meanwhile.
struct TPlace {
    plat::os::TFolderHandle folder;
    std::string name;
    TString target; // for messages
    std::string Shown(const std::string& entry) const { return folder.shown(entry); }
};

bool hold_place(const TString& target, TPlace& place, TString& err) {
    const std::string native = native_path(target);
    place.target = target;
    place.name = plat::os::name_part(native);
    if (plat::os::TOsResult r = place.folder.open(plat::os::folder_part(native)); !r) {
        err << u"Cannot create folder:\n " << target << u"\n";
        append_message(err, r.message);
        return false;
    }
    return true;
}

// What has the target's name: whether anything does, and which entry the user agreed to
// replace when asked.
struct TReplacing {
    bool there = false;
    plat::os::TEntryId asked;
};

enum class TReplaceAnswer { GoOn, Declined, Failed };

// Asks before an existing target is replaced; the entry asked about is what may be replaced.
TReplaceAnswer agree_to_replace(const TPlace& place, bool is_file, TReplacing& replacing) {
    replacing.there = place.folder.entry(place.name, replacing.asked);
    if (!replacing.there || agree_to_unpack_over(place.target, is_file))
        return TReplaceAnswer::GoOn;
    return TReplaceAnswer::Declined;
}

// A folder of the user's where a folder is unpacked (not a link to one, which is replaced
// itself as any other namesake is): its contents are merged, never removed.
bool real_folder(const TPlace& place) {
    plat::os::TFolderEntry entry;
    return plat::os::entry_at(place.folder.fd(), place.name, place.Shown(place.name), entry) &&
           entry.kind == plat::os::TEntryKind::Folder;
}

// Opens the folder merged into as `into`; `agreed`, when given, is the folder the user agreed
// to, which it must still be. When it cannot be used, err says why: another entry has its
// name now, or the system's reason it cannot be opened.
bool hold_merge_target(const TPlace& place, const plat::os::TEntryId* agreed, plat::os::TFolderHandle& into,
                       TString& err) {
    const plat::os::TOsResult r = into.open_in(place.folder.fd(), place.name, place.Shown(place.name));
    // Another entry has the name: another folder, or a link or a file (a folder is opened only
    // as itself, never through a link).
    const int why = r ? 0 : plat::os::last_errno();
    const bool another = r ? agreed && into.id() != *agreed : why == ELOOP || why == ENOTDIR;
    if (another) {
        err << u"The folder:\n   " << place.target
            << u"\nis no longer the folder you agreed to merge into: nothing was decrypted into it.";
        return false;
    }
    if (!r) {
        err << u"The folder:\n   " << place.target << u"\ncannot be opened (";
        append_message(err, system_words(r.message));
        err << u"): nothing was decrypted into it.";
        return false;
    }
    return true;
}

// Before a merge into a folder of the user's, the user learns what it replaces there, from the
// open archive and the folder itself, and agrees to that folder: the one asked about is the
// one merged into. A folder that cannot take the merge is told and left as it is. `agreed`:
// the folder a question before this one was about, which it must still be.
TReplaceAnswer agree_to_merge(plat::zip::TZipFile& archive, const TPlace& place, const plat::os::TEntryId* agreed,
                              TReplacing& replacing, TString& err) {
    plat::os::TFolderHandle into;
    if (!hold_merge_target(place, agreed, into, err))
        return TReplaceAnswer::Failed;
    std::vector<plat::zip::TNamesake> namesakes;
    if (plat::zip::TZipResult r = archive.PreviewMerge(into, namesakes); !r) {
        append_message(err, r.message);
        return TReplaceAnswer::Failed;
    }
    if (!merge_can_take(place.target, namesakes) || !agree_to_merge_into(place.target, namesakes))
        return TReplaceAnswer::Declined;
    replacing.there = true;
    replacing.asked = into.id();
    return TReplaceAnswer::GoOn;
}

// Whether the unpacking is a merge, and so asks its question once the archive is open.
bool merging(const TPlace& place, bool is_file) { return !is_file && real_folder(place); }

// Every entry that an unpacking makes is in the journal before anything is written into it,
// so that the next start erases what a kill left: the folder made here, once it exists by its
// device and inode (the private folder below it and an unpacked file tell the journal
// themselves). A name that is only noted, never made, is never erased.
class TJournaled {
public:
    explicit TJournaled(std::string path) : path_(std::move(path)) { note_work_path(path_); }
    ~TJournaled() {
        if (!kept_)
            drop_work_path(path_);
    }
    TJournaled(const TJournaled&) = delete;
    TJournaled& operator=(const TJournaled&) = delete;
    // The folder exists now, made by this run.
    void Made(const plat::os::TEntryId& id) { note_work_entry(path_, id.device, id.inode); }
    // What was made could not all be removed: it stays in the journal for the next start.
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// What a failed unpacking of a file left under its name goes through the secure erase; a name
// that someone else took meanwhile (the target that did not exist when asked) is not touched.
void erase_made_file(const TPlace& place, const std::string& name, TString& told) {
    const std::string shown = place.Shown(name);
    if (made_by_this_run(shown)) {
        TString path;
        append_native(path, shown);
        (void)erase_plain(path, told);
    }
}

// What a failed unpacking of a folder made goes through the secure erase by the descriptor of
// the folder made: wherever its name went meanwhile, nothing unpacked stays in it. The folder
// itself goes while the work name is still that folder; what stays is left in the journal.
void erase_made_folder(const TPlace& place, const std::string& work_name, const plat::os::TFolderHandle& made,
                       TJournaled& journaled, TString& told) {
    if (!plat::zip::discard_contents(made.fd(), made.path(), erase_discarded(told)) ||
        !place.folder.remove_empty_known(work_name, made.id()))
        journaled.Keep();
}

// The folder unpacked under its work name takes the target's name, over the entry the user
// agreed to replace or where nothing is; only while the work name is still the folder made,
// and the name must then be that very folder.
TPlaced place_folder(const TPlace& place, const std::string& work_name, const plat::os::TFolderHandle& made,
                     const TReplacing& replacing, TString& err) {
    const plat::os::TEntryId id = made.id();
    plat::os::TEntryId now;
    if (!place.folder.entry(work_name, now) || now != id) {
        err << u"Cannot create folder:\n " << place.target
            << u"\nIts work folder was taken away or replaced while it was being decrypted.";
        return TPlaced::Refused;
    }
    if (replacing.there) {
        if (!place.folder.entry(place.name, now) || now != replacing.asked) {
            err << u"Cannot replace:\n   " << place.target << u"\nIt is no longer what you agreed to replace.";
            return TPlaced::Refused;
        }
        std::string why;
        const TPlaced placed = replace_target_in(place.folder, work_name, place.name, &why);
        if (placed == TPlaced::Refused)
            err << u"Cannot replace:\n   " << place.target;
        else if (placed == TPlaced::NotFlushed)
            not_flushed_text(err, place.target, why);
        return placed;
    }
    if (plat::os::TOsResult r = place.folder.rename_new(work_name, place.name); !r) {
        err << u"Cannot create folder:\n " << place.target << u"\n";
        append_message(err, r.message);
        return TPlaced::Refused;
    }
    if (!place.folder.entry(place.name, now) || now != id) {
        err << u"Cannot create folder:\n " << place.target
            << u"\nSomething else took its name while it was being decrypted.";
        return TPlaced::Refused;
    }
    if (plat::os::TOsResult r = place.folder.sync(); !r) {
        not_flushed_text(err, place.target, r.message);
        return TPlaced::NotFlushed;
    }
    return TPlaced::Placed;
}

// The extraction failed: its text, followed by what and from where.
char unpack_failed(const plat::zip::TZipResult& r, const TString& zip, const TString& target, TString& err,
                   const TString& told) {
    // Found before the first byte: told in the words, and the MB, of a single file's check.
    if (r.no_room) {
        room_text(err, target, r.no_room->needed, r.no_room->free, r.no_room->reserve);
        add_told(err, told);
        return 'E';
    }
    if (r.out_of_room) {
        out_of_room_text(err, target);
        add_told(err, told);
        return 'E';
    }
    append_message(err, r.message);
    err << u"\nwhile extracting the file:\n   " << name_startP(target.Str_ptr()) << u"\n   from: " << zip;
    add_told(err, told);
    return 'E';
}

// Where the disk keeps no permissions (a FAT, exFAT or NTFS stick), the user hears once that what
// was decrypted there is anybody's who holds the disk.
void tell_open_to_all(const plat::zip::TZipResult& r, const TString& target, TString& told) {
    if (r.open_to_all)
        open_to_all_text(told, target);
}

// The names the disk could not hold, each by its path in the folder and why, as many as a box
// can show; they stay in the archive, which the caller keeps.
void tell_unheld(const plat::zip::TZipResult& r, const TString& target, const TString& zip, TString& told,
                 bool& left_out) {
    if (r.unheld.empty())
        return;
    left_out = true;
    if (told.Length() > 0)
        told << u"\n\n";
    // Said after the permissions of the same disk, it is named once.
    if (r.open_to_all)
        told << u"It cannot hold these names either";
    else
        told << u"The disk that holds:\n   " << target << u"\ncannot hold these names";
    told << u", so they were not decrypted (everything else was):";
    constexpr size_t MOST_SHOWN = 30;
    for (size_t i = 0; i < r.unheld.size() && i < MOST_SHOWN; ++i) {
        const plat::zip::TUnheldName& name = r.unheld[i];
        told << u"\n   ";
        append_shown(told, name.path);
        if (name.path.ends_with('/'))
            told << u" (a folder, with all it holds)";
        if (name.twin.empty()) {
            told << u": the disk refuses a character in the name";
        } else {
            told << u": differs only in case from ";
            append_shown(told, name.twin);
        }
    }
    if (r.unheld.size() > MOST_SHOWN)
        told << u"\n   and " << static_cast<int>(r.unheld.size() - MOST_SHOWN) << u" more";
    told << u"\nThey are still in the encrypted file, which is kept:\n   " << zip;
}

// Unpacks the open archive into the folder the user agreed to over-write: what the archive
// holds replaces its namesakes there, and nothing else in the folder is touched. The folder
// is opened once, after the question, and only while it is still the folder asked about; each
// entry is complete and on the disk in a private folder inside it (journaled) before it takes
// a name there.
char merge_into(plat::zip::TZipFile& archive, const TString& zip, const TPlace& place, const TReplacing& replacing,
                TString& err, TString& told, bool& left_out) {
    THourglass hourglass;
    plat::os::swap_point(plat::os::TSwapPoint::MergeTarget, place.Shown(place.name));
    plat::os::TFolderHandle into;
    if (!hold_merge_target(place, &replacing.asked, into, err)) {
        (void)archive.Close();
        return 'E';
    }
    const plat::zip::TZipResult r =
        archive.ExtractAll(into, erase_discarded(told), plat::zip::TZipFile::TExisting::Merge);
    (void)archive.Close();
    if (!r)
        return unpack_failed(r, zip, place.target, err, told);
    tell_open_to_all(r, place.target, told);
    tell_unheld(r, place.target, zip, told, left_out);
    if (told.Length() > 0)
        info_box(told.Str_ptr(), nullptr);
    return 'Y';
}

// A folder is unpacked beside its target under a work name, then moved into place when
// complete, so that a kill leaves only work names.
char unpack_folder(plat::zip::TZipFile& archive, const TString& zip, const TPlace& place, const TReplacing& replacing,
                   TString& err, TString& told, bool& left_out) {
    THourglass hourglass;
    TString work;
    temp_file_name(work, place.target, "dir");
    const std::string work_name = plat::os::name_part(native_path(work));
    TJournaled journaled(place.Shown(work_name));
    // The folder's own mode is not in its archive: it is the user's alone, as what it holds.
    plat::os::TFolderHandle made;
    if (plat::os::TOsResult r = place.folder.make_own_folder(work_name, made); !r) {
        (void)archive.Close();
        if (r.code == plat::os::ERROR_DISK_FULL) {
            out_of_room_text(err, place.target);
            return 'E';
        }
        // The work folder's own name is the program's, never the user's: the folder the user
        // chose is named, with the system's reason.
        err << u"Cannot create the folder:\n   " << place.target << u"\nin the folder:\n   ";
        append_native(err, place.folder.path());
        err << u"\n";
        append_native(err, system_words(r.message));
        return 'E';
    }
    journaled.Made(made.id());
    plat::os::swap_point(plat::os::TSwapPoint::WorkFolderMade, made.path());
    const plat::zip::TZipResult r = archive.ExtractAll(made, erase_discarded(told));
    (void)archive.Close();
    if (!r) {
        erase_made_folder(place, work_name, made, journaled, told);
        return unpack_failed(r, zip, place.target, err, told);
    }
    switch (place_folder(place, work_name, made, replacing, err)) {
    case TPlaced::Placed: break;
    case TPlaced::Refused:
        erase_made_folder(place, work_name, made, journaled, told);
        add_told(err, told);
        return 'E';
    case TPlaced::NotFlushed: add_told(err, told); return 'E';
    }
    tell_open_to_all(r, place.target, told);
    tell_unheld(r, place.target, zip, told, left_out);
    if (told.Length() > 0)
        info_box(told.Str_ptr(), nullptr);
    return 'Y';
}

// A file is written under its own name when nothing has it (it has no name at all until it is
// complete), under a work name beside the target when it replaces one.
char unpack_file(plat::zip::TZipFile& archive, const TString& zip, const TPlace& place, const TReplacing& replacing,
                 TString& err, TString& told) {
    THourglass hourglass;
    std::string out_name = place.name;
    if (replacing.there) {
        TString work;
        temp_file_name(work, place.target, "tmp");
        out_name = plat::os::name_part(native_path(work));
    }
    TJournaled journaled(place.Shown(out_name));
    const plat::zip::TZipResult r =
        archive.ExtractSoleFile(place.folder, out_name, erase_discarded(told), replacing.there);
    (void)archive.Close();
    if (!r && r.placed) {
        not_flushed_text(err, place.target, r.message);
        return 'E';
    }
    if (!r) {
        erase_made_file(place, out_name, told);
        return unpack_failed(r, zip, place.target, err, told);
    }
    tell_open_to_all(r, place.target, told);
    plat::os::TEntryId now;
    if (replacing.there && (!place.folder.entry(place.name, now) || now != replacing.asked)) {
        err << u"Cannot replace:\n   " << place.target << u"\nIt is no longer what you agreed to replace.";
        erase_made_file(place, out_name, told);
        add_told(err, told);
        return 'E';
    }
    if (replacing.there) {
        std::string why;
        const TPlaced placed = replace_target_in(place.folder, out_name, place.name, &why);
        if (placed == TPlaced::NotFlushed) {
            not_flushed_text(err, place.target, why);
            return 'E';
        }
        if (placed == TPlaced::Refused) {
            err << u"Cannot replace:\n   " << place.target;
            erase_made_file(place, out_name, told);
            add_told(err, told);
            return 'E';
        }
    }
    if (told.Length() > 0)
        info_box(told.Str_ptr(), nullptr);
    return 'Y';
}

// Unpacks the open archive to the place; `zip` names the archive in messages. `merge`: the
// place is a folder of the user's that the user agreed to merge into.
char unpack_to(plat::zip::TZipFile& archive, const TString& zip, const TPlace& place, const TReplacing& replacing,
               bool is_file, bool merge, TString& err, TString& told, bool& left_out) {
    // What unpacks tells this journal of its work files, or writes nothing clear.
    use_work_journal();
    if (is_file)
        return unpack_file(archive, zip, place, replacing, err, told);
    if (merge)
        return merge_into(archive, zip, place, replacing, err, told, left_out);
    return unpack_folder(archive, zip, place, replacing, err, told, left_out);
}

// Opens the archive, from its file or from what a container deciphers.
using TArchiveOpen = std::function<plat::zip::TZipResult(plat::zip::TZipFile&)>;

// The one way an archive is unpacked to target: whether it is a merge is decided once, here,
// and every question asked on that decision. `label` names the archive in messages; with
// `agreed` the user has already said that the entry it names may be replaced.
char unpack_archive(const TArchiveOpen& open_archive, const TString& label, const TString& target_in, bool is_file,
                    TString& err, const plat::os::TEntryId* agreed, bool& left_out) {
    err = u"";
    TString target = without_slash(target_in);
    // A file goes where a link of the user's leads in its folder, asked about as a link (a
    // question about the link's name alone does not stand for the file it leads to).
    const TOverLink over = is_file ? agree_over_link(target, err) : TOverLink::NotALink;
    if (over == TOverLink::Refused)
        return 'E';
    if (over == TOverLink::Declined)
        return 'R';
    TPlace place;
    if (!hold_place(target, place, err))
        return 'E';
    TReplacing replacing;
    const bool merge = merging(place, is_file);
    if (over == TOverLink::Agreed) {
        replacing.there = place.folder.entry(place.name, replacing.asked);
    } else if (agreed) {
        replacing.there = place.folder.entry(place.name, replacing.asked);
        replacing.asked = *agreed;
    } else if (!merge && agree_to_replace(place, is_file, replacing) == TReplaceAnswer::Declined) {
        return 'R';
    }
    // An archive that cannot be opened stays as it is: it may be no archive at all, and it is
    // the caller's file.
    plat::zip::TZipFile archive;
    if (!open_archive(archive)) {
        err << u"Cannot open ZIP file: " << label;
        return 'E';
    }
    // A folder merged into is asked about with what the merge replaces in it, even after a
    // question about the name alone.
    if (merge)
        switch (agree_to_merge(archive, place, agreed, replacing, err)) {
        case TReplaceAnswer::GoOn: break;
        case TReplaceAnswer::Declined: return 'R';
        case TReplaceAnswer::Failed: return 'E';
        }
    TString told;
    return unpack_to(archive, label, place, replacing, is_file, merge, err, told, left_out);
}

} // namespace

char zip_decompress_to(TString& zip, const TString& target_in, bool is_file, TString& err) {
    err = u"";
    if (!file_exists(zip.Str_ptr())) {
        err << u"The file: " << zip << u"\ndoes not exist.";
        return 'E';
    }
    const std::string archive_path = native_path(zip);
    bool left_out = false;
    const char r = unpack_archive(
        [&archive_path](plat::zip::TZipFile& archive) {
            return archive.Open(archive_path, plat::zip::TZipFile::TMode::Read);
        },
        zip, target_in, is_file, err, nullptr, left_out);
    if (r == 'Y')
        zip = without_slash(target_in);
    return r;
}

char zip_decompress_from(const plat::zip::TZipReadSource& source, const TString& label, const TString& target_in,
                         bool is_file, TString& err, const plat::os::TEntryId* agreed, bool* left_out) {
    const std::string native_label = native_path(label);
    bool some_left_out = false;
    const char r = unpack_archive(
        [&source, &native_label](plat::zip::TZipFile& archive) { return archive.Open(source, native_label); }, label,
        target_in, is_file, err, agreed, some_left_out);
    if (left_out)
        *left_out = some_left_out;
    return r;
}

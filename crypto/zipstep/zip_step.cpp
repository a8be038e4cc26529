// The ZIP step of the encrypted-file container, over the ZIP archive class.
#include "crypto/zipstep/zip_step.h"

#include <string>

#include "crypto/erase/erase_plain.h"
#include "crypto/erase/secure_erase.h"
#include "crypto/names/derived_names.h"
#include "crypto/names/random_names.h"
#include "crypto/workfile/work_file.h"
#include "crypto/workfile/work_journal.h"
#include "crypto/zipstep/erase_packed.h"
#include "crypto/zipstep/namesake_question.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/zip/pack_scan.h"
#include "platform/zip/zip_file.h"
#include "platform/zip/zip_store.h"

namespace {

const int zip_compressioN[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 18, 19, 97, 98, 0};
const char* const zip_suffiX[] = {"zip0", "zip1", "zip2", "zip3", "zip4", "zipm", "zipt", "zip",  "dfl64",
                                  "pkw",  "bzip", "lmza", "itrs", "lz77", "wavp", "PPMD", nullptr};

// Unpacked plain text that must not stay behind goes through the secure erase; what could not
// be overwritten is collected in `told`.
plat::zip::TDiscardFile erase_discarded(TString& told) {
    return [&told](const std::string& path) {
        TString name;
        append_native(name, path);
        (void)erase_plain(name, told);
    };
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

char zip_compress_into(const TString& path, plat::zip::TArchiveStore& store, plat::zip::TPackReport* report) {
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

enum class TReplaceAnswer { GoOn, Declined };

// Asks before an existing target is replaced (replacing says whether there is one).
TReplaceAnswer agree_to_replace(const TString& target, bool is_file, bool& replacing) {
    replacing = file_exists(target.Str_ptr());
    if (!replacing || agree_to_unpack_over(target, is_file))
        return TReplaceAnswer::GoOn;
    return TReplaceAnswer::Declined;
}

// A folder of the user's where a folder is unpacked (not a link to one, which is replaced
// itself as any other namesake is): its contents are merged, never removed.
bool real_folder(const TString& path) {
    plat::os::TFileInfo info;
    return plat::os::file_info(native_path(path), info, false) && info.exists && info.is_folder && !info.is_link;
}

// What a failed unpacking made goes through the secure erase; a name that someone else took
// meanwhile (the target that did not exist when asked) is not touched.
void erase_made(const TString& work, TString& told) {
    if (made_by_this_run(native_path(without_slash(work))))
        (void)erase_plain(work, told);
}

// Every entry that an unpacking makes is in the journal before anything is written into it,
// so that the next start erases what a kill left: the folder made here, once it exists by its
// device and inode (the private folder below it and an unpacked file tell the journal
// themselves). A name that is only noted, never made, is never erased.
class TJournaled {
public:
    explicit TJournaled(std::string path) : path_(std::move(path)) { note_work_path(path_); }
    ~TJournaled() { drop_work_path(path_); }
    TJournaled(const TJournaled&) = delete;
    TJournaled& operator=(const TJournaled&) = delete;
    // The folder exists now, made by this run.
    void Made() { note_made_path(path_); }

private:
    std::string path_;
};

// Moves what was unpacked under a work name to the target: over the old one the user agreed
// to replace, or to a name that nothing has (one that appeared meanwhile is the user's), its
// entry on the disk before the caller erases the container.
bool place_unpacked(const TString& work, const TString& target, bool replacing, bool aside, TString& err) {
    if (replacing) {
        if (replace_target(work, target))
            return true;
        err << u"Cannot replace:\n   " << target;
        return false;
    }
    if (!aside || (plat::os::rename_no_replace(native_path(work), native_path(target)) &&
                   plat::os::sync_dir_of(native_path(target))))
        return true;
    err << u"Cannot create folder:\n " << target;
    return false;
}

// The extraction failed: its text, followed by what and from where.
char unpack_failed(const plat::zip::TZipResult& r, const TString& zip, const TString& target, TString& err,
                   const TString& told) {
    append_message(err, r.message);
    err << u"\nwhile extracting the file:\n   " << name_startP(target.Str_ptr()) << u"\n   from: " << zip;
    add_told(err, told);
    return 'E';
}

// Unpacks the open archive into the folder the user agreed to over-write: what the archive
// holds replaces its namesakes there, and nothing else in the folder is touched. Each entry
// is complete and on the disk in a private folder inside the target (journaled) before it
// takes a name there.
char merge_into(plat::zip::TZipFile& archive, const TString& zip, const TString& target, TString& err, TString& told) {
    THourglass hourglass;
    const plat::zip::TZipResult r =
        archive.ExtractAll(native_path(target), erase_discarded(told), plat::zip::TZipFile::TExisting::Merge);
    (void)archive.Close();
    if (!r)
        return unpack_failed(r, zip, target, err, told);
    if (told.Length() > 0)
        info_box(told.Str_ptr(), nullptr);
    return 'Y';
}

// Unpacks the open archive to target; `zip` names the archive in messages.
char unpack_to(plat::zip::TZipFile& archive, const TString& zip, const TString& target, bool replacing, bool is_file,
               TString& err, TString& told) {
    if (replacing && !is_file && real_folder(target))
        return merge_into(archive, zip, target, err, told);
    THourglass hourglass;
    // Unpacked beside the target under a work name, then moved into place when complete: a
    // folder always (so that a kill leaves only work names), a file when it replaces one (a
    // new file has no name at all until it is complete).
    TString work;
    const bool aside = replacing || !is_file;
    if (aside)
        temp_file_name(work, target, is_file ? "tmp" : "dir");
    else
        work = target;
    TJournaled journaled(native_path(work));
    plat::zip::TZipResult r;
    if (is_file) {
        r = archive.ExtractSoleFile(native_path(work), erase_discarded(told), aside);
    } else {
        // The folder's own mode is not in its archive: it is the user's alone, as what it holds.
        if (!plat::os::make_one_folder(native_path(work), 0700)) {
            err << u"Cannot create folder:\n " << target;
            return 'E';
        }
        journaled.Made();
        r = archive.ExtractAll(native_path(work), erase_discarded(told));
    }
    (void)archive.Close();
    if (!r) {
        erase_made(work, told);
        return unpack_failed(r, zip, target, err, told);
    }
    if (!place_unpacked(work, target, replacing, aside, err)) {
        erase_made(work, told);
        add_told(err, told);
        return 'E';
    }
    if (told.Length() > 0)
        info_box(told.Str_ptr(), nullptr);
    return 'Y';
}

} // namespace

char zip_decompress_to(TString& zip, const TString& target_in, bool is_file, TString& err) {
    err = u"";
    const TString target = without_slash(target_in);
    if (!file_exists(zip.Str_ptr())) {
        err << u"The file: " << zip << u"\ndoes not exist.";
        return 'E';
    }
    bool replacing = false;
    if (agree_to_replace(target, is_file, replacing) == TReplaceAnswer::Declined)
        return 'R';
    plat::zip::TZipFile archive;
    TString told;
    // An archive that cannot be opened stays as it is: it may be no archive at all, and it is
    // the caller's file.
    if (!archive.Open(native_path(zip), plat::zip::TZipFile::TMode::Read)) {
        err << u"Cannot open ZIP file: " << zip;
        return 'E';
    }
    const char r = unpack_to(archive, zip, target, replacing, is_file, err, told);
    if (r == 'Y')
        zip = target;
    return r;
}

char zip_decompress_from(const plat::zip::TZipReadSource& source, const TString& label, const TString& target_in,
                         bool is_file, TString& err, bool agreed) {
    err = u"";
    const TString target = without_slash(target_in);
    bool replacing = file_exists(target.Str_ptr());
    if (!agreed && agree_to_replace(target, is_file, replacing) == TReplaceAnswer::Declined)
        return 'R';
    plat::zip::TZipFile archive;
    if (plat::zip::TZipResult r = archive.Open(source, native_path(label)); !r) {
        err << u"Cannot open ZIP file: " << label;
        return 'E';
    }
    TString told;
    return unpack_to(archive, label, target, replacing, is_file, err, told);
}

// Writing a .zve container: a file, a folder (always packed) or a private key.
#include <algorithm>
#include <cctype>

#include "crypto/charset/character_sets.h"
#include "crypto/charset/scrub.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "crypto/container/archive_spill.h"
#include "crypto/container/body_runs.h"
#include "crypto/container/container.h"
#include "crypto/container/container_size.h"
#include "crypto/container/early_runs.h"
#include "crypto/container/key_block.h"
#include "crypto/container/name_part.h"
#include "crypto/container/room_check.h"
#include "crypto/erase/secure_erase.h"
#include "crypto/format/checksum.h"
#include "crypto/format/header.h"
#include "crypto/keys/stored_keys.h"
#include "crypto/names/derived_names.h"
#include "crypto/names/random_names.h"
#include "crypto/names/random_text.h"
#include "crypto/pubkey/formats/public_key_check.h"
#include "crypto/state/engine_state.h"
#include "crypto/workfile/work_file.h"
#include "crypto/zipstep/erase_packed.h"
#include "crypto/zipstep/zip_step.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/pack_scan.h"
#include "platform/zip/zip_store.h"

namespace {

// A write refused for lack of room says so; any other names the part being written.
bool write_failed(TString& err, const TWorkFile& output, const TString& target, const char16_t* text) {
    if (output.OutOfRoom())
        out_of_room_text(err, target);
    else
        err << text;
    return false;
}

// The stored name: escaped into url_charS, then enciphered with salt under the file key.
bool encipher_name(TString& name, TString& file_key, TString& err) {
    setup_charset(url_charS, URL_SIZE);
    if (!valid_key(file_key) || !init_sym_encoding(file_key))
        return fail(err, u"Cannot initialize the symmetric table for the file name");
    scrub(name);
    TString why;
    if (!scramble(name, 'E', true, why))
        return fail(err, u"Cannot encrypt the file name", why);
    return true;
}

// A source renamed to the stored name gets its own name back when the run fails.
class TRenameBack {
public:
    TRenameBack() = default;
    ~TRenameBack() {
        if (renamed_.Length() > 0)
            (void)rename_file(renamed_.Str_ptr(), original_.Str_ptr());
    }
    TRenameBack(const TRenameBack&) = delete;
    TRenameBack& operator=(const TRenameBack&) = delete;

    void Renamed(const TString& original, const TString& renamed) {
        original_ = original;
        renamed_ = renamed;
    }
    // The run succeeded: the source keeps the stored name (and is erased after).
    void Keep() { renamed_ = u""; }

private:
    TString original_, renamed_;
};

// One encryption, step by step; each step returns false with err said. The members that
// clean up are declared in the order a failed run undoes them backwards: the input closes,
// the unfinished container goes, then the work archive, and last the source gets its own
// name back.
class TEncryptRun {
public:
    TEncryptRun(TString& to_folder, TString& from, TString& key, char type, bool keep, TString& err, bool silent,
                TString* stored, TString* stays)
        : to_folder_(to_folder), from_(from), key_(key), type_(type), keep_(keep), err_(err), silent_(silent),
          stored_(stored), stays_(stays), archive_(err) {}

    bool Run();

private:
    bool ChooseMode();
    bool ChooseFileKey();
    bool ChooseOutputPath();
    bool MakeStoredName();
    bool AgreeToReplace();
    bool CheckSource();
    bool RenameToStoredName();
    bool BeginOutput();
    bool Pack();
    char PackWatched(plat::zip::TArchiveStore& store);
    bool OpenInput();
    bool WriteKeyPart();
    void PlaceParts();
    void MeasureContent();
    bool WriteHeader();
    bool WriteStoredName();
    bool WriteFirstRun();
    bool WriteBody();
    bool WriteRuns(long long from, long long until);
    bool Publish();
    bool EraseSource();
    bool EraseFolder();
    long long ReadContent(unsigned char* to, long long n);

    TString& to_folder_;
    TString& from_;
    TString& key_;
    const char type_;
    const bool keep_;
    TString& err_;
    const bool silent_;
    TString* const stored_;
    TString* const stays_;

    bool private_key_ = false; // 'V' or 'v'
    bool from_memory_ = false; // 'V': the content is already in the memory block
    bool public_key_ = false;  // the file key is wrapped under a public key
    bool random_name_ = false;
    TString file_key_;
    TString source_path_; // as given, without a trailing slash
    TString source_;      // where the source is now (renamed to the stored name)
    TString out_;
    TString name_; // the stored name, enciphered
    bool folder_ = false;
    long long source_size_ = 0;
    bool packed_ = false;
    plat::zip::TPackReport pack_report_;
    TString pack_failure_; // why the packing failed, for the user
    long long length_ = 0; // of the content
    bool checksum_ = false;
    bool more_ = false; // the content goes on past the first run
    long long archive_at_ = 0;
    long long content_end_ = 0; // where the archive is read to
    long long header_at_ = 0;   // where the symmetric header goes in the container
    long long body_at_ = 0;     // where the first run goes
    TRunRanges written_;        // runs of the archive written while it was made

    TRenameBack rename_back_;
    TArchiveSpill archive_;
    TWorkFile output_{false};
    TDiskFile input_;
};

bool TEncryptRun::Run() {
    err_ = u"";
    if (stays_)
        *stays_ = u"";
    if (!ChooseMode() || !ChooseFileKey() || !ChooseOutputPath() || !MakeStoredName() || !AgreeToReplace())
        return false;
    if (!private_key_ && (!CheckSource() || !RenameToStoredName()))
        return false;
    // The container is begun before the source is packed, so that its body can be written
    // while the archive is being made. A folder's container that goes to a folder of its own
    // is begun only once the archive is complete: that folder may lie inside the one being
    // packed, and the archive would hold the container's own work file.
    const bool begin_first = !folder_ || to_folder_.Length() == 0;
    if (begin_first && !BeginOutput())
        return false;
    if ((!private_key_ && !Pack()) || (!begin_first && !BeginOutput()) || !OpenInput())
        return false;
    MeasureContent();
    if (!WriteHeader() || !WriteStoredName() || !WriteFirstRun() || !WriteBody() || !Publish())
        return false;
    return EraseSource();
}

bool TEncryptRun::ChooseMode() {
    private_key_ = type_ == 'V' || type_ == 'v';
    from_memory_ = type_ == 'V';
    const char kind = private_key_ ? 'S' : static_cast<char>(std::toupper(static_cast<unsigned char>(type_)));
    if (kind != 'S' && kind != 'A')
        return fail(err_, u"Unknown type of encryption");
    public_key_ = kind == 'A';
    random_name_ = !private_key_ && type_ != kind;
    // A damaged public key is refused before anything is asked, renamed or written. No key
    // path at all is the key wrap's to report.
    return !(public_key_ && key_.Length() > 0 && !public_key_usable(key_, err_));
}

bool TEncryptRun::ChooseFileKey() {
    if (!public_key_ && key_.Length() > 0)
        file_key_ = key_;
    else if (!random_text(file_key_, 9, 45, false, allowed_charS, ALLOWED_SIZE))
        return fail(err_, u"Cannot draw a random file key: the system's random generator is not available");
    return true;
}

bool TEncryptRun::ChooseOutputPath() {
    source_path_ = without_slash(from_);
    if (source_path_.Length() == 0)
        return fail(err_, u"Cannot extract the original file name");
    if (to_folder_.Length() > 0) {
        TString name;
        last_part(name, source_path_);
        set_path(out_, to_folder_.Str_ptr(), name.Str_ptr());
    } else {
        out_ = source_path_;
    }
    if (random_name_)
        random_file_name(out_, "zve");
    else
        change_suffix(out_, "zve");
    source_ = source_path_;
    return true;
}

// The stored name is made first: a name the reader would refuse stops the run before
// anything is written.
bool TEncryptRun::MakeStoredName() {
    name_ = stored_ ? *stored_ : source_path_;
    TString part;
    last_part(part, name_);
    if (part.Length() == 0 || part == u"." || part == u"..")
        return fail(err_, u"The file name to be stored is not valid");
    if (!encipher_name(name_, file_key_, err_))
        return false;
    if (name_.Length() > MAX_STORED_NAME)
        return fail(err_, u"The file name is too long to be stored");
    return true;
}

// A container that exists is replaced only when the user says so; a refusal hands the
// caller the container's path and no key.
bool TEncryptRun::AgreeToReplace() {
    if (silent_ || !file_exists(out_.Str_ptr()))
        return true;
    if (agree_to_overwrite(out_))
        return true;
    from_ = out_;
    key_ = u"";
    return false;
}

bool TEncryptRun::CheckSource() {
    if (!file_exists(source_.Str_ptr())) {
        err_ << u"The file " << from_ << u" does not exist";
        return false;
    }
    folder_ = is_a_folder(source_.Str_ptr());
    if (folder_)
        return true;
    plat::os::TFileInfo info;
    (void)plat::os::file_info(native_path(source_), info);
    if (info.size == 0)
        return fail(err_, u"The file has no data");
    if (info.size > INT32_MAX)
        return fail(err_, u"The file is too large: files of 2 GB or more are not supported");
    source_size_ = static_cast<long long>(info.size);
    // Packed or not, the container holds at most the file and its headers; a disk without
    // room for that is told before the container is begun.
    constexpr long long HEADROOM = 4096;
    return room_for_file(out_, source_size_ + HEADROOM, err_);
}

// A stored name other than the source's own: the source takes it for the run, so that the
// archive of a folder holds it under that name.
bool TEncryptRun::RenameToStoredName() {
    if (!stored_)
        return true;
    TString wanted, have;
    last_part(wanted, without_slash(*stored_));
    last_part(have, source_);
    if (wanted.Length() == 0 || wanted == have)
        return true;
    TString renamed;
    get_dir(renamed, source_.Str_ptr());
    renamed << wanted;
    if (!rename_file(source_.Str_ptr(), renamed.Str_ptr())) {
        err_ << u"Cannot rename the file to: " << renamed;
        return false;
    }
    rename_back_.Renamed(source_, renamed);
    source_ = renamed;
    return true;
}

bool TEncryptRun::Pack() {
    plat::zip::TArchiveStore& store = archive_.Open(source_);
    // The runs written while the archive is made go through the file's table.
    setup_charset(nullptr, 256);
    if (!init_sym_encoding(file_key_))
        return fail(err_, u"Cannot initialize the file's symmetric table");
    const char zipped = PackWatched(store);
    if (zipped == 'E') {
        if (store.OutOfRoom()) {
            out_of_room_text(err_, out_);
            return false;
        }
        return fail(err_, u"Cannot compress the file to ZIP", pack_failure_);
    }
    packed_ = zipped == 'Y';
    const long long content = packed_ ? static_cast<long long>(store.Size()) : source_size_;
    if (container_too_large(content, name_.Length(), public_key_)) {
        too_large_text(err_, folder_, content);
        return false;
    }
    // An archive that is not kept leaves the runs written of it behind the header.
    if (!packed_ && output_.Created() && output_.File().Size() > header_at_ &&
        !output_.File().Truncate(static_cast<long>(header_at_)))
        return fail(err_, u"Cannot create the encrypted file");
    return true;
}

// Packs while the runs of the archive that are final go into the container. A file's
// archive is kept only when smaller than the file: once it is not likely to be, its runs
// are left, and they are dropped when it is not kept.
char TEncryptRun::PackWatched(plat::zip::TArchiveStore& store) {
    // With one worker the runs would be enciphered on this thread between the deflate's
    // blocks: nothing would go faster, and each run would be copied once more. A container
    // not yet begun takes them all afterwards.
    if (plat::os::worker_count() < 2 || !output_.Created())
        return zip_compress_into(source_, store, &pack_report_, &pack_failure_);
    const long long plain = folder_ ? -1 : source_size_;
    TEarlyRuns early(output_.File(), body_at_, trans_matriX.cell,
                     [&store, plain] { return plain < 0 || static_cast<long long>(store.Likely()) < plain; });
    store.Watch(&early);
    const char zipped = zip_compress_into(source_, store, &pack_report_, &pack_failure_);
    store.Watch(nullptr);
    early.Finish();
    written_ = early.Written();
    return zipped;
}

// The work file of the container with its key part, and where the parts behind it go.
bool TEncryptRun::BeginOutput() {
    if (!output_.Create(out_, "tmp")) {
        if (output_.OutOfRoom())
            return write_failed(err_, output_, out_, u"");
        err_ << u"Cannot create the encrypted file";
        append_reason(err_, output_.Failure());
        return false;
    }
    if (!WriteKeyPart())
        return false;
    PlaceParts();
    return true;
}

bool TEncryptRun::OpenInput() {
    if (!from_memory_ && !packed_ && !input_.Open(source_.Str_ptr(), u"rb"))
        return fail(err_, u"Cannot open the file");
    return true;
}

// The content: the archive from its store, or the file itself.
long long TEncryptRun::ReadContent(unsigned char* to, long long n) {
    if (!packed_)
        return static_cast<long long>(input_.Get_block(to, static_cast<unsigned>(n)));
    plat::zip::TArchiveStore& store = archive_.Store();
    n = std::min(n, content_end_ - archive_at_);
    if (n <= 0)
        return 0;
    if (!store.ReadAt(static_cast<uint64_t>(archive_at_), to, static_cast<size_t>(n)))
        return -1;
    archive_at_ += n;
    return n;
}

// A public-key container begins with its own header and the key block that wraps the file
// key.
bool TEncryptRun::WriteKeyPart() {
    if (!public_key_)
        return true;
    unsigned char header[3];
    header[0] = '1';
    header[1] = static_cast<unsigned char>(get_char_header('A', 'S', true, random_name_, folder_));
    header[2] = 'U';
    if (!output_.Write(header, 3) || append_key_block(file_key_, output_.File(), key_) < 1)
        return write_failed(err_, output_, out_, u"Cannot append the 1st part of the asymmetric file");
    return true;
}

// Behind the key part (if any) come the header, the stored name with its end and the first
// run; where each goes is known before the content is, which then fills them in.
void TEncryptRun::PlaceParts() {
    header_at_ = output_.File().Get_pos();
    body_at_ = header_at_ + 3 + name_.Length() + 1;
}

void TEncryptRun::MeasureContent() {
    length_ = from_memory_ ? block_leN : packed_ ? static_cast<long long>(archive_.Store().Size()) : input_.Size();
    checksum_ = !packed_ && fit_checksum(static_cast<int>(std::min<long long>(length_, INT32_MAX)));
    content_end_ = length_;
}

bool TEncryptRun::WriteHeader() {
    unsigned char header[3];
    header[0] = '1';
    header[1] = static_cast<unsigned char>(get_char_header('A', 'S', false, random_name_ && !public_key_, folder_));
    header[2] = static_cast<unsigned char>(get_char_header('C', 'U', packed_, checksum_, false));
    if (!output_.File().Set_pos(static_cast<long>(header_at_)) || !output_.Write(header, 3))
        return write_failed(err_, output_, out_, u"Cannot append the symmetric header");
    return true;
}

bool TEncryptRun::WriteStoredName() {
    const char* bytes = name_.Chr_ptr('8');
    const unsigned char end = 0;
    if (!output_.Write(reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned>(name_.Length())) ||
        !output_.Write(&end, 1))
        return write_failed(err_, output_, out_, u"Cannot save the encrypted path to the file");
    return true;
}

// The first run stands alone: it carries the marker (and a short content's checksum).
bool TEncryptRun::WriteFirstRun() {
    setup_charset(nullptr, 256);
    if (!init_sym_encoding(file_key_))
        return fail(err_, u"Cannot initialize the file's symmetric table");
    if (!from_memory_) {
        const long long got = ReadContent(file_blocK, FILE_BLOCK_SIZE);
        if (got < 0)
            return fail(err_, u"Cannot read the ZIP archive");
        block_leN = static_cast<int>(got);
    }
    more_ = !from_memory_ && block_leN == FILE_BLOCK_SIZE;
    if (block_leN <= 0)
        return true;
    if (checksum_ && !add_checksum(file_key_))
        return fail(err_, u"Cannot add a checksum to the file");
    unsigned char* run = file_blocK;
    int run_len = block_leN;
    if (!private_key_) {
        decrypt_alL = 'A';
        run = memory_blocK;
        ++run_len;
    }
    TString why;
    if (!scramble(run, run_len, 'E', why))
        return fail(err_, u"Cannot scramble a block", why);
    if (!output_.Write(run, static_cast<unsigned>(run_len)))
        return write_failed(err_, output_, out_, u"Cannot save to the file");
    return true;
}

// The runs after the first: of a file, all of them; of an archive, those not written while
// it was made.
bool TEncryptRun::WriteBody() {
    if (!more_)
        return true;
    if (!packed_)
        return WriteRuns(FILE_BLOCK_SIZE, length_);
    long long from = FILE_BLOCK_SIZE;
    for (const auto& [done_from, done_to] : written_) {
        if (done_from > from && !WriteRuns(from, done_from))
            return false;
        from = std::max(from, done_to);
    }
    if (from < length_ && !WriteRuns(from, length_))
        return false;
    return true;
}

// The runs of the content from `from` (the start of a run) up to `until`, where they lie.
bool TEncryptRun::WriteRuns(long long from, long long until) {
    TString why;
    archive_at_ = from;
    content_end_ = until;
    if (packed_ && !output_.File().Set_pos(static_cast<long>(body_at_ + 1 + from)))
        return fail(err_, u"Cannot save to the file");
    const TBodyResult r = body_runs(
        [this](unsigned char* to, long long n) { return ReadContent(to, n); },
        [this](const unsigned char* data, long long n) { return output_.Write(data, static_cast<unsigned>(n)); },
        TCipherWay::Encipher, why, until - from);
    switch (r) {
    case TBodyResult::Done: return true;
    case TBodyResult::CipherRefused: return fail(err_, u"Cannot scramble a block", why);
    case TBodyResult::WriteFailed: return write_failed(err_, output_, out_, u"Cannot save to the file");
    case TBodyResult::ReadFailed: break;
    }
    return fail(err_, u"Cannot read the file");
}

// The container takes its name; from here the run has its result, whatever the erase does.
bool TEncryptRun::Publish() {
    (void)input_.Close();
    if (!output_.Finish())
        return write_failed(err_, output_, out_, u"Cannot create the encrypted file");
    switch (output_.Publish(out_)) {
    case TPlaced::Placed: break;
    case TPlaced::Refused:
        err_ << u"Cannot create the encrypted file";
        append_reason(err_, output_.Failure());
        return false;
    case TPlaced::NotFlushed:
        // The container is there, but the source stays: the container may not last a power cut.
        err_ << u"The encrypted file is in place:\n   " << out_
             << u"\nbut the disk did not confirm that it is saved, so it may not survive a power cut. "
                u"The original was kept.";
        append_reason(err_, output_.Failure());
        return false;
    }
    rename_back_.Keep();
    archive_.Succeeded();
    key_ = file_key_;
    from_ = out_;
    return true;
}

bool TEncryptRun::EraseSource() {
    if (keep_)
        return true;
    if (folder_)
        return EraseFolder();
    if (private_key_ && from_memory_)
        return true;
    const TEraseResult erased = erase_path(native_path(source_));
    if (erased == TEraseResult::Erased)
        return true;
    // A source of another name lost only this one: its contents are that name's, and stay.
    const bool kept = erased == TEraseResult::ContentsKept;
    if (stays_ && !private_key_) {
        *stays_ << u"   " << source_ << u" (" << (kept ? CONTENTS_KEPT_WORDS : u"could not be erased") << u")\n";
        return true;
    }
    if (!kept)
        return fail(err_, u"Cannot erase the original file");
    err_ << u"Cannot erase the original file: " << CONTENTS_KEPT_WORDS;
    return false;
}

// Of a folder, only what its archive holds is erased.
bool TEncryptRun::EraseFolder() {
    const TString left = erase_packed(source_, pack_report_);
    if (left.IsEmpty())
        return true;
    if (stays_) {
        *stays_ = left;
        return true;
    }
    err_ << u"Cannot erase the original file; these stay where they are:\n" << left;
    return false;
}

} // namespace

bool encrypt_file(TString& to_folder, TString& from, TString& key, char type, bool keep, TString& err, bool silent,
                  TString* stored, TString* stays) {
    // Constructed first, so the clear content and the key go once the run has closed its files.
    const TEngineClear clear;
    // A full disk is told in err, with the folder: the file's own box would say it twice.
    const TRoomToldByCaller room_told;
    TEncryptRun run(to_folder, from, key, type, keep, err, silent, stored, stays);
    return run.Run();
}

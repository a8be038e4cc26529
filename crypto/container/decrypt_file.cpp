// Reading a .zve container back into the file or folder it holds.
#include "crypto/charset/character_sets.h"
#include "crypto/charset/scrub.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "crypto/container/body_runs.h"
#include "crypto/container/container.h"
#include "crypto/container/key_block.h"
#include "crypto/container/name_part.h"
#include "crypto/container/packed_body.h"
#include "crypto/container/room_check.h"
#include "crypto/container/stored_name_check.h"
#include "crypto/erase/secure_erase.h"
#include "crypto/format/checksum.h"
#include "crypto/format/header.h"
#include "crypto/keys/stored_keys.h"
#include "crypto/names/derived_names.h"
#include "crypto/state/engine_state.h"
#include "crypto/workfile/clear_output.h"
#include "crypto/workfile/shared_disk_notice.h"
#include "crypto/workfile/work_file.h"
#include "crypto/zipstep/namesake_question.h"
#include "crypto/zipstep/zip_step.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_ops.h"
#include "platform/zip/zip_store.h"

namespace {

// A write refused for lack of room says so; any other names what was being written.
bool write_failed(TString& err, const TClearOutput& output, const TString& target) {
    if (output.OutOfRoom())
        out_of_room_text(err, target);
    else
        err << u"Cannot save to the file";
    return false;
}

bool usable_name(const TString& name) { return name.Length() > 0 && name != u"." && name != u".."; }

// Version 0 with a random name: the container's own name is the enciphered original name.
// An original name is a bare name; one that deciphers with a folder in front is handed
// back whole in given, to be asked about.
bool version0_name(TString& name, TString& given, TString& warning, const TString& enc_path, TString& file_key,
                   bool folder, TString& err) {
    TString stem;
    last_part(stem, enc_path);
    const int dot = stem.Length() > 0 ? [&] {
        for (int i = stem.Length() - 1; i > 0; --i)
            if (stem.Str_ptr()[i] == u'.')
                return i;
        return -1;
    }() : -1;
    if (dot > 0)
        stem.Truncate(dot);
    setup_charset(url_charS, URL_SIZE);
    if (!init_sym_encoding(file_key))
        return fail(err, u"Cannot initialize the symmetric table for the file name");
    const char16_t* what = folder ? u"folder" : u"file";
    TString text(stem);
    TString problem;
    int stored = 0, computed = 0;
    // A cipher that refuses leaves its own reason in problem.
    if (scramble(text, 'D', true, problem)) {
        if (!checksum_ok(stored, computed, text, file_key))
            problem << u"The checksum of the " << what << u" name should be: " << computed << u" but is: " << stored;
        else if (!unscrub(text))
            problem << u"Cannot clean up the " << what << u" name";
    }
    if (problem.Length() == 0) {
        bool folder_part = false;
        if (output_name(text, name, folder_part)) {
            if (folder_part)
                given = text;
            return true;
        }
        problem << u"The " << what << u" name is not valid";
    }
    name = stem;
    if (!folder)
        name << u".unk";
    warning = problem;
    warning << u".\n => the original " << what << u" name " << (folder ? u"is" : u"and type are") << u" unknown"
            << u"\n => the decrypted " << what << u" has been named: " << name;
    return true;
}

// The key fits the kind of container: a secret-key container needs a key, and a private key
// is only ever enciphered with a secret key.
bool key_fits_type(const TDiskFile& in, const TString& key, char type, TString& err) {
    if (type == 'S' && key.Length() == 0)
        return fail(err, u"Secret key is missing");
    if (is_private_container(in.Name()) && type != 'S')
        return fail(err, u"A private key should be symmetrically encrypted");
    return true;
}

// The public-key part in front: the file key unwrapped from its key block, then the header
// of the secret-key part behind it.
bool read_key_part(TDiskFile& in, const TString& key, TString& file_key, char& packing, bool& checksum, TString& err) {
    // Only a path of a private-key container is opened; any other text (a secret key typed
    // for the wrong file) is never used as a path, nor shown.
    if (is_private_container(key)) {
        TString none, private_path(key), master(master_pW), e;
        if (!decrypt_file(none, private_path, master, true, e, nullptr)) {
            err << e << u"\nThe private key: " << key << u" is damaged";
            return false;
        }
    }
    const char got = read_key_block(in, file_key);
    if (got != 'Y') {
        err << u"Error: " << static_cast<char16_t>(got) << u" when reading the 1st part of the file";
        return false;
    }
    unsigned char h[3];
    if (in.Get_block(h, 3) != 3)
        return false;
    char type = 0;
    bool lower = false, plus = false, plus2 = false;
    if (!get_header(h, type, lower, plus, packing, checksum, plus2) || type != 'S')
        return fail(err, u"Cannot read the header of the 2nd part");
    return true;
}

// The stored name: enciphered bytes up to a 0, deciphered under the file key.
bool read_stored_name(TDiskFile& in, TString& file_key, TString& name, TString& err) {
    TString scrambled;
    for (;;) {
        unsigned char c = 0;
        if (!in.Get_byte(c) || (c != 0 && (c >= 128 || scrambled.Length() >= MAX_STORED_NAME)))
            return fail(err, u"Cannot read the file name");
        if (c == 0)
            break;
        scrambled << static_cast<char16_t>(c);
    }
    setup_charset(url_charS, URL_SIZE);
    if (!valid_key(file_key) || !init_sym_encoding(file_key))
        return fail(err, u"Cannot initialize the symmetric table for the file name");
    TString why;
    if (!scramble(scrambled, 'D', true, why))
        return fail(err, u"Cannot decrypt the file name", why);
    // Nothing has checked the key yet: a stored name that does not clean up was deciphered
    // under a wrong key (or is damaged), and neither is worth more than this.
    if (!unscrub(scrambled))
        return fail(err, WRONG_KEY_TEXT);
    name = scrambled;
    return true;
}

// Keys the cipher for the body under the file key.
bool key_body_cipher(TString& file_key, TString& err) {
    setup_charset(nullptr, 256);
    if (!init_sym_encoding(file_key))
        return fail(err, u"Cannot initialize the file's symmetric table");
    return true;
}

// One decryption, step by step; each step returns false with err said. The clear output is
// declared after the container, so a failed run drops what it wrote before the container
// closes.
class TDecryptRun {
public:
    TDecryptRun(TString& to_folder, TString& enc_path, TString& key, bool keep, TString& err, TString* stored_out)
        : to_folder_(to_folder), enc_path_(enc_path), key_(key), keep_(keep), err_(err), stored_out_(stored_out) {}

    bool Run();

private:
    bool OpenAndReadHeaders();
    bool ChooseOutput();
    bool NameFromContainerName(TString& name);
    bool CheckOutputPlace();
    bool ProveKey();
    bool CheckStoredName();
    bool AgreeToReplace();
    bool AgreeOverLink(bool& link);
    bool Unpack();
    bool WriteClear();
    bool WriteBody();
    bool Finish();

    TString& to_folder_;
    TString& enc_path_;
    TString& key_;
    const bool keep_;
    TString& err_;
    TString* const stored_out_;

    TString container_path_; // enc_path_ as given; enc_path_ becomes the output
    TDiskFile in_;
    TString stored_name_, file_key_;
    bool random_name_ = false, folder_ = false, checksum_ = false;
    char packing_ = 0;
    char version_ = '?';
    bool private_key_ = false;
    bool packed_ = false;
    TString out_folder_, out_;
    TString stored_given_; // the output's name as the container gives it (any version)
    TString given_whole_;  // a version-0 name that came with a folder part, whole
    TString notice_, warning_;
    unsigned got_ = 0;  // bytes of the first run as read
    bool more_ = false; // the content goes on past the first run
    bool replace_agreed_ = false;
    plat::os::TEntryId agreed_about_; // what had the output's name when the user agreed
    bool box_shown_ = false;
    bool left_out_ = false;    // entries the disk could not hold stay in the container alone
    bool open_to_all_ = false; // the single file written lies on a disk that keeps no permissions

    TClearOutput output_{&err_};
};

bool TDecryptRun::Run() {
    err_ = u"";
    container_path_ = enc_path_;
    if (!OpenAndReadHeaders() || !ChooseOutput() || !CheckOutputPlace() || !key_body_cipher(file_key_, err_) ||
        !ProveKey() || !CheckStoredName() || !AgreeToReplace())
        return false;
    // Before a byte is written: where a swap cannot be seen, the user must not take the result
    // on trust.
    if (!private_key_ && tell_swaps_undetectable(out_folder_))
        box_shown_ = true;
    // A box runs the event loop, and what runs meanwhile may key the cipher for itself; the
    // tables follow from the key alone, so keying them again picks up where the run was.
    if (box_shown_ && !key_body_cipher(file_key_, err_))
        return false;
    // A private key stays in the memory block; nothing of it is written.
    if (packed_ ? !Unpack() : !private_key_ && !WriteClear())
        return false;
    (void)in_.Close();
    return Finish();
}

bool TDecryptRun::OpenAndReadHeaders() {
    if (!in_.Open(enc_path_.Str_ptr(), u"rb"))
        return fail(err_, u"Cannot open file");
    version_ = start_decrypt(in_, stored_name_, key_, file_key_, random_name_, folder_, packing_, checksum_, err_);
    if (version_ == '?')
        return false;
    private_key_ = is_private_container(enc_path_);
    packed_ = packing_ == 'C';
    return true;
}

// The output is named by the stored name (version 1), by the container's enciphered name
// (version 0 with a random name) or by the container's name without its suffix.
bool TDecryptRun::ChooseOutput() {
    if (to_folder_.Length() > 0)
        set_path(out_folder_, to_folder_.Str_ptr(), nullptr);
    else
        get_dir(out_folder_, enc_path_.Str_ptr());
    TString name;
    if (version_ == '1') {
        if (stored_out_)
            *stored_out_ = stored_name_;
        bool folder_part = false;
        if (!output_name(stored_name_, name, folder_part))
            return fail(err_, u"The file name stored in the encrypted file is not valid");
    } else if (random_name_) {
        if (!version0_name(name, given_whole_, warning_, enc_path_, file_key_, folder_, err_))
            return false;
    } else if (!NameFromContainerName(name)) {
        return false;
    }
    stored_given_ = name;
    out_ = out_folder_;
    out_ << name;
    return true;
}

bool TDecryptRun::NameFromContainerName(TString& name) {
    last_part(name, enc_path_);
    if (!orig_suffix(name, !folder_) || !usable_name(name))
        return fail(err_, u"Cannot extract the original of the file name");
    return true;
}

bool TDecryptRun::CheckOutputPlace() {
    if (private_key_ && packed_)
        return fail(err_, u"The private key should not be compressed");
    // A container renamed to the name it holds (or a link to it) would be replaced by its own
    // output, and the erase of the container would then take the output with it.
    if (!private_key_ && plat::os::same_file(native_path(out_), native_path(container_path_))) {
        err_ << u"The decrypted " << (folder_ ? u"folder" : u"file")
             << u" would take the place of the encrypted file:\n   " << out_
             << u"\nRename the encrypted file (to end in .zve) and decrypt it again.";
        return false;
    }
    // A single file's clear content is never larger than its container: a disk without room
    // for that is told before anything is written (an archive checks its own content).
    if (!private_key_ && !packed_)
        return room_for_file(out_, static_cast<long long>(in_.Size()), err_);
    return true;
}

// The first run stands alone: the marker (or a private key with room for its checksum).
// Deciphered, it proves the key before a single byte is written.
bool TDecryptRun::ProveKey() {
    unsigned char* const run = private_key_ ? file_blocK : memory_blocK;
    const unsigned want = private_key_ ? FILE_BLOCK_CAPACITY : FILE_BLOCK_SIZE + 1;
    got_ = in_.Get_block(run, want);
    if (got_ == 0)
        return fail(err_, u"The encrypted file is damaged: it holds no content");
    if (private_key_ && in_.At_end() == 0)
        return fail(err_, u"The private key file is too large");
    TString why;
    if (!scramble(run, static_cast<int>(got_), 'D', why))
        return fail(err_, u"Cannot un-scramble a block", why);
    block_leN = static_cast<int>(got_);
    if (!private_key_) {
        // The writer always puts "A" in front of the first block. Anything else means a
        // wrong key or a damaged file.
        if (decrypt_alL != 'A')
            return fail(err_, WRONG_KEY_TEXT);
        --block_leN;
    }
    more_ = !private_key_ && got_ == want;
    if (!checksum_)
        return true;
    int stored = 0, computed = 0;
    if (block_leN < 3 || !checksum_ok(stored, computed, file_key_)) {
        err_ << u"The checksum of the file should be: " << computed << u" but is: " << stored;
        return false;
    }
    // A checksum covers a content that fits in the first run; more behind it is damage.
    if (more_)
        return fail(err_, u"The encrypted file is damaged: it is longer than its checksum allows");
    return true;
}

// The key is right: the name the container gives, of whatever version, is shown or asked
// about before anything is written; a name deciphered under a wrong key is never shown.
bool TDecryptRun::CheckStoredName() {
    if (private_key_)
        return true;
    TStoredNameCheck check{&notice_, given_whole_.Length() > 0 ? &given_whole_ : nullptr};
    if (!check_stored_name(stored_name_, stored_given_, out_, container_path_, random_name_, folder_,
                           to_folder_.Length() == 0, check))
        return false;
    replace_agreed_ = check.asked_existing;
    agreed_about_ = check.existing;
    box_shown_ = check.asked || notice_.Length() > 0;
    if (notice_.Length() > 0)
        info_box(notice_.Str_ptr(), nullptr);
    return true;
}

// A file that exists is replaced only when the user says so (a folder's archive asks for
// itself); a refusal hands the caller the output's path and no key.
bool TDecryptRun::AgreeToReplace() {
    if (private_key_ || packed_)
        return true;
    bool link = false;
    if (!AgreeOverLink(link))
        return false;
    if (link)
        return true;
    if (replace_agreed_ || !file_exists(out_.Str_ptr()))
        return true;
    box_shown_ = true;
    if (agree_to_replace_decrypted(out_))
        return true;
    enc_path_ = out_;
    key_ = u"";
    return false;
}

// A link where the file goes is asked about as a link, and what takes the clear content is the
// file it leads to in the same folder, never the link; one leading anywhere else is refused.
bool TDecryptRun::AgreeOverLink(bool& link) {
    const TOverLink over = agree_over_link(out_, err_);
    link = over != TOverLink::NotALink;
    box_shown_ = box_shown_ || over == TOverLink::Agreed || over == TOverLink::Declined;
    if (over == TOverLink::Declined) {
        enc_path_ = out_;
        key_ = u"";
    }
    return over == TOverLink::NotALink || over == TOverLink::Agreed;
}

// The archive is read where it lies, deciphered run by run as it is asked for.
bool TDecryptRun::Unpack() {
    if (!is_a_folder(out_folder_.Str_ptr())) {
        err_ << u"Cannot create the decrypted file in the folder:\n   " << out_folder_ << u"\n   No such folder";
        return false;
    }
    TPackedBody body(in_, static_cast<long long>(in_.Get_pos()) - got_, file_blocK, block_leN);
    const plat::zip::TZipReadSource source{static_cast<uint64_t>(body.Size()),
                                           [&body](uint64_t at, void* to, size_t n) { return body.Read(at, to, n); },
                                           body.Shared()};
    const char r = zip_decompress_from(source, container_path_, out_, !folder_, err_,
                                       replace_agreed_ ? &agreed_about_ : nullptr, &left_out_);
    (void)in_.Close();
    if (r == 'Y' && err_.Length() > 0) {
        info_box(err_.Str_ptr(), nullptr);
        err_ = u"";
    }
    if (r == 'Y')
        return true;
    if (r == 'R') {
        enc_path_ = out_;
        key_ = u"";
    }
    return false;
}

// A single file's clear content, moved into place only when complete and flushed.
bool TDecryptRun::WriteClear() {
    if (!output_.Create(out_)) {
        if (output_.Why().Length() > 0)
            return fail(err_, output_.Why().Str_ptr());
        if (output_.OutOfRoom())
            return write_failed(err_, output_, out_);
        // The user must know which folder refused it, and why.
        err_ << u"Cannot create the decrypted file:\n   " << out_;
        append_reason(err_, output_.Failure());
        return false;
    }
    if (!output_.Write(file_blocK, static_cast<unsigned>(block_leN)))
        return write_failed(err_, output_, out_);
    if (more_ && !WriteBody())
        return false;
    (void)in_.Close();
    if (!output_.Finish())
        return write_failed(err_, output_, out_);
    // Asked while the file is still the work file held: its name then is the user's.
    open_to_all_ = output_.OpenToAll();
    switch (output_.Publish(out_)) {
    case TPlaced::Placed: return true;
    case TPlaced::Refused:
        if (output_.NameRefused()) {
            err_ << u"Cannot decrypt to:\n   " << out_ << u"\nThe disk refuses a character in the name.";
            return false;
        }
        err_ << u"Cannot move the decrypted file into place";
        append_reason(err_, output_.Failure());
        return false;
    case TPlaced::NotFlushed: not_flushed_text(err_, out_, output_.Failure()); return false;
    }
    return false;
}

bool TDecryptRun::WriteBody() {
    TString why;
    const TBodyResult r = body_runs(
        [this](unsigned char* to, long long n) {
            return static_cast<long long>(in_.Get_block(to, static_cast<unsigned>(n)));
        },
        [this](const unsigned char* data, long long n) { return output_.Write(data, static_cast<unsigned>(n)); },
        TCipherWay::Decipher, why, static_cast<long long>(in_.Size()) - in_.Get_pos());
    switch (r) {
    case TBodyResult::Done: return true;
    case TBodyResult::CipherRefused: return fail(err_, u"Cannot un-scramble a block", why);
    case TBodyResult::WriteFailed: return write_failed(err_, output_, out_);
    case TBodyResult::ReadFailed: break;
    }
    return fail(err_, u"Cannot read the encrypted file");
}

// The output is in place: the caller gets its path and the file key, and the container is
// erased unless it is kept.
bool TDecryptRun::Finish() {
    enc_path_ = out_;
    key_ = file_key_;
    if (!keep_ && !left_out_) {
        TString container(container_path_);
        if (!erase_file(container))
            return fail(err_, u"Cannot erase the encrypted file");
    }
    // One box after the decrypt says all there is to know of the result.
    TString told(warning_);
    if (open_to_all_)
        open_to_all_text(told, out_);
    if (told.Length() > 0)
        info_box(told.Str_ptr(), nullptr);
    return true;
}

} // namespace

bool is_private_container(const TString& path) { return path.Contains(u"_vkey.zve", 1); }

char start_decrypt(TDiskFile& in, TString& name, TString& key, TString& file_key, bool& random_name, bool& folder,
                   char& packing, bool& checksum, TString& err) {
    unsigned char h[3];
    if (in.Get_block(h, 3) != 3) {
        err << u"Cannot read header";
        return '?';
    }
    char type = 0;
    bool plus2 = false;
    if (!get_header(h, type, random_name, folder, packing, checksum, plus2)) {
        err << u"Cannot read the file header";
        return '?';
    }
    const char version = static_cast<char>(h[0]);
    if (!key_fits_type(in, key, type, err))
        return '?';
    if (type != 'A')
        file_key = key;
    else if (!read_key_part(in, key, file_key, packing, checksum, err))
        return '?';
    if (version == '0') {
        name = u"";
        return '0';
    }
    return read_stored_name(in, file_key, name, err) ? '1' : '?';
}

bool decrypt_file(TString& to_folder, TString& enc_path, TString& key, bool keep, TString& err, TString* stored_out) {
    // Constructed first, so the clear content and the key go once the run has closed its files.
    TEngineClear clear;
    // A full disk is told in err, with the folder: the file's own box would say it twice.
    const TRoomToldByCaller room_told;
    const bool private_key = is_private_container(enc_path);
    TDecryptRun run(to_folder, enc_path, key, keep, err, stored_out);
    const bool ok = run.Run();
    // A deciphered private key is the result: it waits in the block for the key wrap.
    if (ok && private_key)
        clear.KeepBlock();
    return ok;
}

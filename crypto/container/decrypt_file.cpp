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
#include "crypto/container/stored_name_check.h"
#include "crypto/erase/secure_erase.h"
#include "crypto/format/checksum.h"
#include "crypto/format/header.h"
#include "crypto/keys/stored_keys.h"
#include "crypto/names/derived_names.h"
#include "crypto/state/engine_state.h"
#include "crypto/workfile/clear_output.h"
#include "crypto/workfile/work_file.h"
#include "crypto/zipstep/zip_step.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_ops.h"
#include "platform/zip/zip_store.h"

namespace {

bool fail(TString& err, const char16_t* text) {
    err << text;
    return false;
}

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
bool version0_name(TString& name, TString& warning, const TString& enc_path, TString& file_key, bool folder,
                   TString& err) {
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
    TString e;
    TString problem;
    int stored = 0, computed = 0;
    if (!scramble(text, 'D', true, e)) {
        problem = e;
    } else if (!checksum_ok(stored, computed, text, file_key)) {
        problem << u"The checksum of the " << what << u" name should be: " << computed << u" but is: " << stored;
    } else if (!unscrub(text)) {
        problem << u"Cannot clean up the " << what << u" name";
    }
    if (problem.Length() == 0) {
        last_part(name, text);
        if (usable_name(name))
            return true;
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
    if (type == 'S' && key.Length() == 0) {
        err << u"Secret key is missing";
        return '?';
    }
    if (is_private_container(in.Name()) && type != 'S') {
        err << u"A private key should be symmetrically encrypted";
        return '?';
    }
    if (type == 'A') {
        // Only a path of a private-key container is opened; any other text (a secret key
        // typed for the wrong file) is never used as a path, nor shown.
        if (is_private_container(key)) {
            TString none, private_path(key), master(master_pW), e;
            if (!decrypt_file(none, private_path, master, true, e, nullptr)) {
                err << e << u"\nThe private key: " << key << u" is damaged";
                return '?';
            }
        }
        const char got = read_key_block(in, file_key);
        if (got != 'Y') {
            err << u"Error: " << static_cast<char16_t>(got) << u" when reading the 1st part of the file";
            return '?';
        }
        if (in.Get_block(h, 3) != 3)
            return '?';
        bool lower = false, plus = false;
        if (!get_header(h, type, lower, plus, packing, checksum, plus2) || type != 'S') {
            err << u"Cannot read the header of the 2nd part";
            return '?';
        }
    } else {
        file_key = key;
    }
    if (version == '0') {
        name = u"";
        return '0';
    }

    TString scrambled;
    for (;;) {
        unsigned char c = 0;
        if (!in.Get_byte(c) || (c != 0 && (c >= 128 || scrambled.Length() >= MAX_STORED_NAME))) {
            err << u"Cannot read the file name";
            return '?';
        }
        if (c == 0)
            break;
        scrambled << static_cast<char16_t>(c);
    }
    setup_charset(url_charS, URL_SIZE);
    if (!valid_key(file_key) || !init_sym_encoding(file_key)) {
        err << u"Cannot initialize the symmetric table for the file name";
        return '?';
    }
    TString e;
    if (!scramble(scrambled, 'D', true, e)) {
        err << u"Cannot decrypt the file name";
        return '?';
    }
    // Nothing has checked the key yet: a stored name that does not clean up was deciphered
    // under a wrong key (or is damaged), and neither is worth more than this.
    if (!unscrub(scrambled)) {
        err << WRONG_KEY_TEXT;
        return '?';
    }
    name = scrambled;
    return '1';
}

bool decrypt_file(TString& to_folder, TString& enc_path, TString& key, bool keep, TString& err, TString* stored_out) {
    err = u"";
    const TString container_path(enc_path);
    TDiskFile in;
    if (!in.Open(enc_path.Str_ptr(), u"rb"))
        return fail(err, u"Cannot open file");
    TString stored_name, file_key;
    bool random_name = false, folder = false, checksum = false;
    char packing = 0;
    const char version = start_decrypt(in, stored_name, key, file_key, random_name, folder, packing, checksum, err);
    if (version == '?')
        return false;
    const bool private_key = is_private_container(enc_path);
    const bool packed = packing == 'C';

    TString out_folder;
    if (to_folder.Length() > 0)
        set_path(out_folder, to_folder.Str_ptr(), nullptr);
    else
        get_dir(out_folder, enc_path.Str_ptr());
    TString out, notice, warning, stored_given;
    if (version == '1') {
        if (stored_out)
            *stored_out = stored_name;
        TString name;
        last_part(name, stored_name);
        if (!usable_name(name))
            return fail(err, u"The file name stored in the encrypted file is not valid");
        out = out_folder;
        out << name;
        stored_given = name;
    } else if (random_name) {
        TString name;
        if (!version0_name(name, warning, enc_path, file_key, folder, err))
            return false;
        out = out_folder;
        out << name;
    } else {
        TString name;
        last_part(name, enc_path);
        if (!orig_suffix(name, !folder) || !usable_name(name))
            return fail(err, u"Cannot extract the original of the file name");
        out = out_folder;
        out << name;
    }

    if (private_key && packed)
        return fail(err, u"The private key should not be compressed");
    // A container renamed to the name it holds (or a link to it) would be replaced by its own
    // output, and the erase of the container would then take the output with it.
    if (!private_key && plat::os::same_file(native_path(out), native_path(container_path))) {
        err << u"The decrypted " << (folder ? u"folder" : u"file")
            << u" would take the place of the encrypted file:\n   " << out
            << u"\nRename the encrypted file (to end in .zve) and decrypt it again.";
        return false;
    }
    setup_charset(nullptr, 256);
    if (!init_sym_encoding(file_key))
        return fail(err, u"Cannot initialize the file's symmetric table");

    TClearOutput output(&err);
    // The first run stands alone: the marker (or a private key with room for its checksum).
    unsigned char* const run = private_key ? file_blocK : memory_blocK;
    const unsigned want = private_key ? FILE_BLOCK_CAPACITY : FILE_BLOCK_SIZE + 1;
    const unsigned got = in.Get_block(run, want);
    if (got == 0)
        return fail(err, u"The encrypted file is damaged: it holds no content");
    if (private_key && in.At_end() == 0)
        return fail(err, u"The private key file is too large");
    {
        TString e;
        if (!scramble(run, static_cast<int>(got), 'D', e))
            return fail(err, u"Cannot un-scramble a block");
    }
    block_leN = static_cast<int>(got);
    if (!private_key) {
        // The writer always puts "A" in front of the first block. Anything else means a
        // wrong key or a damaged file, found before a single byte is written.
        if (decrypt_alL != 'A')
            return fail(err, WRONG_KEY_TEXT);
        --block_leN;
    }
    const bool more = !private_key && got == want;
    if (checksum) {
        int stored = 0, computed = 0;
        if (block_leN < 3 || !checksum_ok(stored, computed, file_key)) {
            err << u"The checksum of the file should be: " << computed << u" but is: " << stored;
            return false;
        }
        // A checksum covers a content that fits in the first run; more behind it is damage.
        if (more)
            return fail(err, u"The encrypted file is damaged: it is longer than its checksum allows");
    }
    // The key is right: the name the container holds is shown, or asked about, before
    // anything is written; a name deciphered under a wrong key is never shown.
    bool replace_agreed = false, box_shown = false;
    if (!private_key && stored_given.Length() > 0) {
        TStoredNameCheck check{&notice};
        if (!check_stored_name(stored_name, stored_given, out, container_path, random_name, folder,
                               to_folder.Length() == 0, check))
            return false;
        replace_agreed = check.asked_existing;
        box_shown = check.asked || notice.Length() > 0;
        if (notice.Length() > 0)
            info_box(notice.Str_ptr(), nullptr);
    }
    if (!private_key && !packed && !replace_agreed && file_exists(out.Str_ptr())) {
        TString msg(u"The file: ");
        msg << out << u"\nalready exists.\n\nDo you want to over-write it?";
        box_shown = true;
        if (msg_box(msg.Str_ptr(), u"File Exists:", mb::YESNO | mb::ICONQUESTION) != mb::IDYES) {
            enc_path = out;
            key = u"";
            return false;
        }
    }
    // A box runs the event loop, and what runs meanwhile may key the cipher for itself; the
    // tables follow from the key alone, so keying them again picks up where the run was.
    if (box_shown) {
        setup_charset(nullptr, 256);
        if (!init_sym_encoding(file_key))
            return fail(err, u"Cannot initialize the file's symmetric table");
    }

    if (packed) {
        // The archive is read where it lies, deciphered run by run as it is asked for.
        if (!is_a_folder(out_folder.Str_ptr()))
            return fail(err, u"Cannot create the decrypted file");
        TPackedBody body(in, static_cast<long long>(in.Get_pos()) - got, file_blocK, block_leN);
        const plat::zip::TZipReadSource source{
            static_cast<uint64_t>(body.Size()),
            [&body](uint64_t at, void* to, size_t n) { return body.Read(at, to, n); }};
        const char r = zip_decompress_from(source, container_path, out, !folder, err, replace_agreed);
        (void)in.Close();
        if (r == 'Y' && err.Length() > 0) {
            info_box(err.Str_ptr(), nullptr);
            err = u"";
        }
        if (r != 'Y') {
            if (r == 'R') {
                enc_path = out;
                key = u"";
            }
            return false;
        }
    } else if (!private_key) {
        if (!output.Create(out))
            return fail(err, u"Cannot create the decrypted file");
        if (!output.Write(file_blocK, static_cast<unsigned>(block_leN)))
            return write_failed(err, output, out);
        if (more) {
            TString e;
            const char r = body_runs(
                [&](unsigned char* to, long long n) {
                    return static_cast<long long>(in.Get_block(to, static_cast<unsigned>(n)));
                },
                [&](const unsigned char* data, long long n) { return output.Write(data, static_cast<unsigned>(n)); },
                'D', e, static_cast<long long>(in.Size()) - in.Get_pos());
            if (r == 'C')
                return fail(err, u"Cannot un-scramble a block");
            if (r == 'W')
                return write_failed(err, output, out);
            if (r != 'Y')
                return fail(err, u"Cannot read the encrypted file");
        }
        (void)in.Close();
        if (!output.Finish())
            return fail(err, u"Cannot save to the file");
        if (!output.Publish(out))
            return fail(err, u"Cannot move the decrypted file into place");
    }
    (void)in.Close();

    enc_path = out;
    key = file_key;
    if (!keep) {
        TString container(container_path);
        if (!erase_file(container))
            return fail(err, u"Cannot erase the encrypted file");
    }
    if (warning.Length() > 0)
        info_box(warning.Str_ptr(), nullptr);
    return true;
}

// Writing a .zve container: a file, a folder (always packed) or a private key.
#include <algorithm>
#include <cctype>
#include <memory>

#include "crypto/charset/character_sets.h"
#include "crypto/charset/scrub.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "crypto/container/body_runs.h"
#include "crypto/container/container.h"
#include "crypto/container/container_size.h"
#include "crypto/container/key_block.h"
#include "crypto/container/name_part.h"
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
#include "crypto/workfile/work_journal.h"
#include "crypto/zipstep/erase_packed.h"
#include "crypto/zipstep/zip_step.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/zip/pack_scan.h"
#include "platform/zip/zip_store.h"

namespace {

// The largest archive held in memory; a larger one goes on in a work file beside the source.
constexpr uint64_t ARCHIVE_CAP = 64ull << 20;

TString without_slash(const TString& path) {
    TString out(path);
    if (out.Length() > 1 && out.Str_ptr()[out.Length() - 1] == u'/')
        out.Truncate(out.Length() - 1);
    return out;
}

bool fail(TString& err, const char16_t* text) {
    err << text;
    return false;
}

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
    TString e;
    if (!scramble(name, 'E', true, e))
        return fail(err, u"Cannot encrypt the file name");
    return true;
}

} // namespace

bool encrypt_file(TString& to_folder, TString& from, TString& key, char type, bool keep, TString& err, bool silent,
                  TString* stored, TString* stays) {
    err = u"";
    if (stays)
        *stays = u"";
    const bool private_key = type == 'V' || type == 'v';
    const bool from_memory = type == 'V';
    const char mode = private_key ? 'S' : static_cast<char>(std::toupper(static_cast<unsigned char>(type)));
    if (mode != 'S' && mode != 'A')
        return fail(err, u"Unknown type of encryption");
    const bool random_name = !private_key && type != mode;
    // A damaged public key is refused before anything is asked, renamed or written. No key
    // path at all is the key wrap's to report.
    if (mode == 'A' && key.Length() > 0 && !public_key_usable(key, err))
        return false;

    TString file_key;
    if (mode == 'S' && key.Length() > 0)
        file_key = key;
    else if (!random_text(file_key, 9, 45, false, allowed_charS, ALLOWED_SIZE))
        return fail(err, u"Cannot draw a random file key: the system's random generator is not available");

    const TString source_path = without_slash(from);
    if (source_path.Length() == 0)
        return fail(err, u"Cannot extract the original file name");
    TString base;
    if (to_folder.Length() > 0) {
        TString name;
        last_part(name, source_path);
        set_path(base, to_folder.Str_ptr(), name.Str_ptr());
    } else {
        base = source_path;
    }
    TString out(base);
    if (random_name)
        random_file_name(out, "zve");
    else
        change_suffix(out, "zve");

    // The stored name is made first: a name the reader would refuse stops the run before
    // anything is written.
    TString name(stored ? *stored : source_path);
    {
        TString part;
        last_part(part, name);
        if (part.Length() == 0 || part == u"." || part == u"..")
            return fail(err, u"The file name to be stored is not valid");
    }
    if (!encipher_name(name, file_key, err))
        return false;
    if (name.Length() > MAX_STORED_NAME)
        return fail(err, u"The file name is too long to be stored");

    if (!silent && file_exists(out.Str_ptr())) {
        TString msg(u"The file: ");
        msg << out << u"\nalready exists.\n\nDo you want to over-write it?";
        if (msg_box(msg.Str_ptr(), u"File Exists:", mb::YESNO | mb::ICONQUESTION) != mb::IDYES) {
            from = out;
            key = u"";
            return false;
        }
    }

    TString source(source_path);
    // A source renamed to the stored name gets its own name back when the run fails.
    struct TRenameBack {
        TString original, renamed;
        ~TRenameBack() {
            if (renamed.Length() > 0)
                (void)rename_file(renamed.Str_ptr(), original.Str_ptr());
        }
    } rename_back;
    bool folder = false;
    long long source_size = 0;
    bool packed = false;
    plat::zip::TPackReport pack_report;
    bool done = false;
    // The archive is held in memory up to a cap and past it in a work file beside the source,
    // enciphered under a key that dies with the store: a kill or a failed removal leaves
    // nothing anyone can read. The work file is removed however the run ends; one that stays
    // is told, and stays in the journal for the next start.
    struct TArchiveGuard {
        TString& err;
        const bool& done;
        std::string noted;
        std::unique_ptr<plat::zip::TArchiveStore> store;
        ~TArchiveGuard() {
            store.reset();
            if (noted.empty())
                return;
            plat::os::TFileInfo left;
            if (!plat::os::file_info(noted, left, false) || !left.exists) {
                drop_work_path(noted);
                return;
            }
            TString told(u"A work file could not be removed: ");
            append_native(told, noted);
            told << u"\nIt holds only enciphered bytes that nobody can read; the next start removes it.";
            if (done)
                info_box(told.Str_ptr(), nullptr);
            else
                err << u'\n' << told;
        }
    } archive_guard{err, done, {}, {}};
    if (!private_key) {
        if (!file_exists(source.Str_ptr())) {
            err << u"The file " << from << u" does not exist";
            return false;
        }
        folder = is_a_folder(source.Str_ptr());
        if (!folder) {
            plat::os::TFileInfo info;
            (void)plat::os::file_info(native_path(source), info);
            if (info.size == 0)
                return fail(err, u"The file has no data");
            if (info.size > INT32_MAX)
                return fail(err, u"The file is too large: files of 2 GB or more are not supported");
            source_size = static_cast<long long>(info.size);
        }
        if (stored) {
            TString wanted, have;
            last_part(wanted, without_slash(*stored));
            last_part(have, source);
            if (wanted.Length() > 0 && wanted != have) {
                TString renamed;
                get_dir(renamed, source.Str_ptr());
                renamed << wanted;
                if (!rename_file(source.Str_ptr(), renamed.Str_ptr())) {
                    err << u"Cannot rename the file to: " << renamed;
                    return false;
                }
                rename_back.original = source;
                rename_back.renamed = renamed;
                source = renamed;
            }
        }
        TString spill;
        temp_file_name(spill, source, "zip");
        archive_guard.noted = native_path(spill);
        note_work_path(archive_guard.noted);
        archive_guard.store = std::make_unique<plat::zip::TArchiveStore>(
            ARCHIVE_CAP, archive_guard.noted, [](const std::string& path) { (void)plat::os::remove_file(path); });
        const char zipped = zip_compress_into(source, *archive_guard.store, &pack_report);
        if (zipped == 'E') {
            if (archive_guard.store->OutOfRoom()) {
                out_of_room_text(err, out);
                return false;
            }
            return fail(err, u"Cannot compress the file to ZIP");
        }
        packed = zipped == 'Y';
        const long long content = packed ? static_cast<long long>(archive_guard.store->Size()) : source_size;
        if (container_too_large(content, name.Length(), mode == 'A')) {
            too_large_text(err, folder, content);
            return false;
        }
    }
    TWorkFile output(false);
    if (!output.Create(out, "tmp"))
        return fail(err, u"Cannot create the encrypted file");
    TDiskFile input;
    if (!from_memory && !packed && !input.Open(source.Str_ptr(), u"rb"))
        return fail(err, u"Cannot open the file");
    // The content: the archive from its store, or the file itself.
    long long archive_at = 0;
    auto read_content = [&](unsigned char* to, long long n) -> long long {
        if (!packed)
            return static_cast<long long>(input.Get_block(to, static_cast<unsigned>(n)));
        plat::zip::TArchiveStore& store = *archive_guard.store;
        n = std::min(n, static_cast<long long>(store.Size()) - archive_at);
        if (n <= 0)
            return 0;
        if (!store.ReadAt(static_cast<uint64_t>(archive_at), to, static_cast<size_t>(n)))
            return -1;
        archive_at += n;
        return n;
    };

    unsigned char header[3];
    if (mode == 'A') {
        header[0] = '1';
        header[1] = static_cast<unsigned char>(get_char_header('A', 'S', true, random_name, folder));
        header[2] = 'U';
        if (!output.Write(header, 3))
            return write_failed(err, output, out, u"Cannot append the 1st part of the asymmetric file");
        if (append_key_block(file_key, output.File(), key) < 1)
            return write_failed(err, output, out, u"Cannot append the 1st part of the asymmetric file");
    }
    const long long length = from_memory ? block_leN
                             : packed    ? static_cast<long long>(archive_guard.store->Size())
                                         : input.Size();
    const bool checksum = !packed && fit_checksum(static_cast<int>(std::min<long long>(length, INT32_MAX)));
    header[0] = '1';
    header[1] = static_cast<unsigned char>(get_char_header('A', 'S', false, random_name && mode == 'S', folder));
    header[2] = static_cast<unsigned char>(get_char_header('C', 'U', packed, checksum, false));
    if (!output.Write(header, 3))
        return write_failed(err, output, out, u"Cannot append the symmetric header");

    {
        const char* bytes = name.Chr_ptr('8');
        const unsigned char end = 0;
        if (!output.Write(reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned>(name.Length())) ||
            !output.Write(&end, 1))
            return write_failed(err, output, out, u"Cannot save the encrypted path to the file");
    }

    setup_charset(nullptr, 256);
    if (!init_sym_encoding(file_key))
        return fail(err, u"Cannot initialize the file's symmetric table");

    // The first run stands alone: it carries the marker (and a short content's checksum).
    if (!from_memory) {
        const long long got = read_content(file_blocK, FILE_BLOCK_SIZE);
        if (got < 0)
            return fail(err, u"Cannot read the ZIP archive");
        block_leN = static_cast<int>(got);
    }
    const bool more = !from_memory && block_leN == FILE_BLOCK_SIZE;
    if (block_leN > 0) {
        if (checksum && !add_checksum(file_key))
            return fail(err, u"Cannot add a checksum to the file");
        unsigned char* run = file_blocK;
        int run_len = block_leN;
        if (!private_key) {
            decrypt_alL = 'A';
            run = memory_blocK;
            ++run_len;
        }
        TString e;
        if (!scramble(run, run_len, 'E', e))
            return fail(err, u"Cannot scramble a block");
        if (!output.Write(run, static_cast<unsigned>(run_len)))
            return write_failed(err, output, out, u"Cannot save to the file");
    }
    if (more) {
        TString e;
        const char r = body_runs(
            read_content,
            [&](const unsigned char* data, long long n) { return output.Write(data, static_cast<unsigned>(n)); }, 'E',
            e, length - FILE_BLOCK_SIZE);
        if (r == 'C')
            return fail(err, u"Cannot scramble a block");
        if (r == 'W')
            return write_failed(err, output, out, u"Cannot save to the file");
        if (r != 'Y')
            return fail(err, u"Cannot read the file");
    }
    (void)input.Close();
    if (!output.Finish() || !output.Publish(out))
        return fail(err, u"Cannot create the encrypted file");

    rename_back.renamed = u"";
    done = true;
    key = file_key;
    from = out;
    if (!keep && folder) {
        const TString left = erase_packed(source, pack_report);
        if (left.IsEmpty())
            return true;
        if (stays) {
            *stays = left;
            return true;
        }
        err << u"Cannot erase the original file; these stay where they are:\n" << left;
        return false;
    }
    if (!keep && (!private_key || !from_memory)) {
        if (!erase_file(source)) {
            if (stays && !private_key) {
                *stays << u"   " << source << u" (could not be erased)\n";
                return true;
            }
            return fail(err, u"Cannot erase the original file");
        }
    }
    return true;
}

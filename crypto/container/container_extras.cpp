// Smaller services of the container: its type, its stored name, private-key containers,
// the old random-name form, and developer instruments.
#include "crypto/bank/generator_bank.h"
#include "crypto/charset/character_sets.h"
#include "crypto/charset/scrub.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "crypto/container/container.h"
#include "crypto/format/checksum.h"
#include "crypto/format/header.h"
#include "crypto/keys/key_names.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"

char get_etype(TString& path, bool& random_name, bool& is_file) {
    TDiskFile in;
    if (!in.Open(path.Str_ptr(), u"rb"))
        return '?';
    unsigned char h[3];
    if (in.Get_block(h, 3) != 3)
        return '?';
    char type = 0, packing = 0;
    bool folder = false, lower2 = false, plus2 = false;
    if (!get_header(h, type, random_name, folder, packing, lower2, plus2))
        return '?';
    is_file = !folder;
    return type;
}

bool get_original(TString& name, TString& enc_path, TString& key, TString& err) {
    // A public-key container's private key is opened on the way to the name; it goes again.
    const TEngineClear clear;
    err = u"";
    TDiskFile in;
    if (!in.Open(enc_path.Str_ptr(), u"rb")) {
        err = u"Cannot open file";
        return false;
    }
    TString file_key;
    bool random_name = false, folder = false, checksum = false;
    char packing = 0;
    return start_decrypt(in, name, key, file_key, random_name, folder, packing, checksum, err) != '?';
}

bool encrypt_private(TString& path, TString& err) {
    err = u"";
    if (path.Length() == 0 && get_key_name(path, "vkey") < 0) {
        err = file_search_failure();
        return false;
    }
    const bool on_disk = file_exists(path.Str_ptr());
    TString none;
    TString key(master_pW);
    // A plain key file on disk is erased once its container is complete; a key in the
    // memory block has nothing on disk to erase.
    return encrypt_file(none, path, key, on_disk ? 'v' : 'V', !on_disk, err, false, nullptr);
}

bool encrypt_ff_name(TString& out, TString& path, TString& key, TString& err, bool zve) {
    err = u"";
    TString full(path);
    if (full.Length() > 1 && full.Str_ptr()[full.Length() - 1] == u'/')
        full.Truncate(full.Length() - 1);
    TString folder, name;
    get_dir(folder, full.Str_ptr());
    name.Set_string(full.Str_ptr() + folder.Length(), full.Length() - folder.Length());
    setup_charset(url_charS, URL_SIZE);
    TString ext;
    if (zve)
        ext = u"zve";
    else
        get_suffix(ext, name);
    scrub(name);
    if (!init_sym_encoding(key)) {
        err = u"Cannot initialize the symmetric table for the file name";
        return false;
    }
    // Each try gets a new salt, so a name that exists is followed by a different one.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        TString text(name);
        if (!add_checksum(text, key)) {
            err = u"Cannot add checksum to encrypted file name";
            return false;
        }
        if (!scramble(text, 'E', true, err))
            return false;
        out = folder;
        out << text << u'.' << ext;
        if (!file_exists(out.Str_ptr()))
            return true;
    }
    err = u"Cannot find a free encrypted file name";
    return false;
}

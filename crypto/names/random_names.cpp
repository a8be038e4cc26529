// Random output names and random work folders.
#include "crypto/names/random_names.h"

#include <cstdlib>

#include "crypto/charset/character_sets.h"
#include "crypto/names/random_text.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/random_bytes.h"

namespace {

// Attempts before a folder that keeps refusing new entries is given up.
constexpr int MAX_NAME_TRIES = 1000;

// A name has no result to carry a failure of the kernel's generator, and a predictable
// name would do harm; the program stops instead.
void draw(TString& name, int min, int max) {
    if (!random_text(name, min, max, true, digit_chaR, DIGIT_SIZE))
        plat::os::stop_without_random();
}

void draw_name(TString& name) { draw(name, 5, 15); }

// The extension of the path's name part as it is written (without the dot).
void own_suffix(TString& out, const TString& path) {
    out = u"";
    const char16_t* s = path.Str_ptr();
    for (int i = path.Length() - 1; i > 0 && s[i] != u'/'; --i)
        if (s[i] == u'.') {
            if (s[i - 1] != u'/')
                out.Set_string(s + i + 1, path.Length() - i - 1);
            return;
        }
}

const char* work_parent() {
    for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(var);
        if (value && *value && plat::os::is_folder(value))
            return value;
    }
    return "/tmp";
}

} // namespace

void random_file_name(TString& path, const char* ext) {
    const TString old(path);
    TString folder;
    get_dir(folder, path.Str_ptr());
    TString suffix;
    if (ext && *ext)
        suffix = ext;
    else
        own_suffix(suffix, path);
    for (int attempt = 0; attempt < MAX_NAME_TRIES; ++attempt) {
        TString name;
        draw_name(name);
        path = folder;
        path << name;
        if (suffix.Length() > 0)
            path << u'.' << suffix;
        if (!file_exists(path.Str_ptr()))
            break;
    }
    if ((!ext || !*ext) && file_exists(old.Str_ptr()))
        (void)rename_file(old.Str_ptr(), path.Str_ptr());
}

void temp_file_name(TString& out, const TString& near, const char* suffix) {
    TString folder;
    get_dir(folder, near.Str_ptr());
    for (;;) {
        TString name;
        draw(name, 12, 12);
        out = folder;
        out << u".zve-" << name << u'.' << (suffix ? suffix : "tmp");
        if (!file_exists(out.Str_ptr()))
            return;
    }
}

bool random_folder(TString& path, std::string* why) {
    TString parent;
    append_native(parent, work_parent());
    if (parent.Length() == 0 || parent.Str_ptr()[parent.Length() - 1] != u'/')
        parent << u'/';
    plat::os::TOsResult made;
    for (int attempt = 0; attempt < MAX_NAME_TRIES; ++attempt) {
        TString name;
        draw_name(name);
        TString folder(parent);
        folder << name;
        made = plat::os::make_one_folder(native_path(folder), 0700);
        if (made) {
            path = folder;
            path << u'/';
            return true;
        }
        if (made.code != plat::os::ERROR_ALREADY_EXISTS)
            break;
    }
    path = parent;
    if (why)
        *why = made.message;
    return false;
}

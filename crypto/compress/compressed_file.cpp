// Compressing a file into its ".zvc" file and expanding it again, by name.
#include "crypto/compress/compressed_file.h"

#include "crypto/compress/file_io.h"
#include "crypto/compress/pattern_build.h"
#include "crypto/compress/pattern_index.h"
#include "crypto/names/derived_names.h"
#include "crypto/workfile/work_file.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/atomic_file.h"

namespace {

// A result file: written under a temporary name beside its destination and moved over it
// only by Commit. Abandoned, it leaves nothing behind and the destination as it was.
class TResultFile {
public:
    TResultFile() = default;
    TResultFile(const TResultFile&) = delete;
    TResultFile& operator=(const TResultFile&) = delete;

    // False after telling the user.
    bool Begin(const TString& destination) {
        destination_ = destination;
        const plat::os::TOsResult r = atomic_.begin(native_path(destination));
        if (!r) {
            tell(r.message);
            return false;
        }
        append_native(temp_, atomic_.temporary_path());
        if (!file_.Open(temp_.Str_ptr(), u"wb")) {
            atomic_.abandon();
            tell("the file cannot be created");
            return false;
        }
        return true;
    }
    TDiskFile& File() { return file_; }
    const TString& Temporary() const { return temp_; }
    bool Close() { return file_.Close(); }
    bool Commit() {
        if (!file_.Close()) {
            atomic_.abandon();
            return false;
        }
        const plat::os::TOsResult r = atomic_.commit();
        if (!r)
            tell(r.message, atomic_.not_flushed());
        return r.ok();
    }

private:
    void tell(const std::string& why, bool written = false) {
        TString msg(written ? u"The disk did not confirm that it saved the file: " : u"Cannot write the file: ");
        msg << destination_ << u"\n   ";
        append_native(msg, why);
        info_box(msg.Str_ptr(), nullptr);
    }

    // Declared first so that it goes last: the file is closed before its name is removed.
    plat::os::TAtomicFile atomic_;
    TDiskFile file_;
    TString destination_;
    TString temp_;
};

void tell_file(const TString& path, const char16_t* what) {
    TString msg(u"The file: ");
    msg << path << what;
    info_box(msg.Str_ptr(), nullptr);
}

bool open_source(TDiskFile& file, const TString& path) {
    if (file.Open(path.Str_ptr(), u"rb"))
        return true;
    tell_file(path, u"\ncannot be opened for reading.");
    return false;
}

// The compressed file's name leads back to the source's. A source without an extension,
// with one of more than four characters, or with an underscore where the extension's dot
// stood, would come back under another name or not at all: its compressed file is no
// stand-in for it.
bool name_comes_back(const TString& source, const TString& target) {
    TString back(target);
    constexpr short NOT_NUMERIC = 2;
    return orig_suffix_quiet(back, true) && back.Eq(source, NOT_NUMERIC);
}

// The written compressed file expands to exactly the source.
bool expands_to_source(const TString& compressed, TDiskFile& source) {
    TDiskFile check;
    if (!check.Open(compressed.Str_ptr(), u"rb") || !pattern_indeX.ReadIndex(check) || !source.Rewind())
        return false;
    return expand_body(check, nullptr, &source, false) == TExpanded::DONE;
}

} // namespace

char compress_file(const char16_t* path, char type, int* saved, TProgressTarget* bar, bool erase) {
    compression_typE = type;
    if (type == 1) {
        choose_methoD = 'A';
        better_methoD = 'B';
        infreq_methoD = 'A';
    }
    const TString source(path ? path : u"");
    if (source.Length() == 0 || !file_exists(source.Str_ptr())) {
        tell_file(source, u"\ndoes not exist.");
        return 'E';
    }
    TString target(source);
    change_suffix(target, "zvc");
    if (file_exists(target.Str_ptr()) && !agree_to_overwrite(target))
        return 'E';
    if (!readable_body_methods())
        return '>';
    TDiskFile in;
    if (!open_source(in, source))
        return 'E';
    if (!create_index(in, bar))
        return '>';
    TResultFile result;
    if (!result.Begin(target) || !pattern_indeX.SaveIndex(result.File(), false))
        return 'E';
    int saving = 0;
    const char coded = compress_file(in, result.File(), saving, bar);
    if (coded == 'E' || !result.Close())
        return 'E';
    if (!expands_to_source(result.Temporary(), in)) {
        debug_msg(u"The compressed form of a file did not expand to the file again;\n   nothing was written.", 1);
        return 'E';
    }
    if (!result.Commit())
        return 'E';
    if (saved)
        *saved = saving;
    in.Close();
    // Only now is the source's content safe in the result.
    if (erase) {
        if (name_comes_back(source, target)) {
            if (!delete_file(source.Str_ptr()))
                tell_file(source, u"\nis kept: it cannot be deleted.");
        } else
            tell_file(source, u"\nis kept: its compressed file would not expand to this name.");
    }
    return coded;
}

bool open_for_compare(TDiskFile& file, const char16_t* name) {
    const TString path(name);
    if (!file_exists(name)) {
        tell_file(path, u"\ndoes not exist.");
        return false;
    }
    if (!file.Open(name, u"rb")) {
        tell_file(path, u"\ncannot be opened for the comparison.");
        return false;
    }
    return true;
}

bool decompress_file(const char16_t* path, const char16_t* compare) {
    const TString source(path ? path : u"");
    TString target(source);
    if (!orig_suffix(target, true))
        return false;
    if (!file_exists(source.Str_ptr())) {
        tell_file(source, u"\ndoes not exist.");
        return false;
    }
    if (file_exists(target.Str_ptr()) && !agree_to_overwrite(target))
        return false;
    const bool comparing = compare && *compare;
    TDiskFile original;
    if (comparing && !open_for_compare(original, compare))
        return false;
    TDiskFile in;
    if (!open_source(in, source))
        return false;
    if (!pattern_indeX.ReadIndex(in)) {
        tell_file(source, u"\nis damaged or is not a compressed file.");
        return false;
    }
    TResultFile result;
    if (!result.Begin(target))
        return false;
    cmp_msG = u"";
    const TExpanded expanded = expand_body(in, &result.File(), comparing ? &original : nullptr, true);
    if (expanded == TExpanded::DAMAGED)
        tell_file(source, u"\nis damaged or is not a compressed file.");
    return expanded == TExpanded::DONE && result.Commit();
}

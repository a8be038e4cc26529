// Copying one file safely, and the reports shared by the record-file copy routines.

#include "records/copy/file_copy.h"

#include <optional>
#include <string>
#include <vector>

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/os/os_helpers.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"

namespace {

// One buffer per copy: the block size the copy's progress reports count in.
constexpr unsigned BLOCK_SIZE = 10240;

bool named(const char16_t* path) { return path && path[0]; }

bool read_only(const TString& path) {
    plat::os::TFileInfo info;
    return plat::os::file_info(native_path(path), info) && info.exists && info.read_only;
}

// Begins the new copy beside the destination; the end of the copy when it cannot begin. A
// read-only destination may not be replaced: the user is told that it cannot be replaced,
// not that some file could not be made.
std::optional<TCopyEnd> begin_copy(plat::os::TAtomicFile& out, const TString& from, const TString& to, bool existed,
                                   unsigned mode, TString& error) {
    const plat::os::TOsResult r = out.begin(native_path(to), mode);
    if (r)
        return std::nullopt;
    if (existed && r.code == plat::os::ERROR_ACCESS_DENIED && read_only(to)) {
        plat::os::set_last_error(plat::os::ERROR_ACCESS_DENIED);
        return TCopyEnd::not_replaced;
    }
    error << u"Cannot create file: " << to << u"\nwhile copying: " << from << u"-->" << to;
    append_reason(error, r.message);
    return TCopyEnd::failed;
}

// Every block of the source, through the check and into the copy (none when only the check
// reads it); the end of the copy when it stops early or does not read the whole source.
std::optional<TCopyEnd> pass_blocks(TDiskFile& in, plat::os::TAtomicFile* out, TCopyProgress progress,
                                    TCopyCheck* check, const TString& from, const TString& to, TString& error) {
    std::vector<unsigned char> buffer(BLOCK_SIZE);
    int64_t copied = 0;
    for (;;) {
        const unsigned n = in.Get_block(buffer.data(), BLOCK_SIZE);
        if (n == 0)
            break;
        if (check)
            check->block(buffer.data(), n);
        if (out)
            if (const plat::os::TOsResult r = out->write(buffer.data(), n); !r) {
                error << u"Cannot write to file: " << to;
                append_reason(error, r.message);
                return TCopyEnd::failed;
            }
        copied += n;
        tslice();
        if (progress && !progress(static_cast<int32_t>(n)))
            return TCopyEnd::stopped; // the unfinished copy goes with `out`
    }
    if (copied != in.Size()) {
        error << u"Cannot read from file: " << from;
        return TCopyEnd::failed;
    }
    return std::nullopt;
}

} // namespace

TCopyEnd copy_blocks(const char16_t* dest, const char16_t* src, TCopyProgress progress, TCopyCheck* check,
                     TString& error, unsigned mode) {
    error = u"";
    const TString from(src ? src : u"");
    const TString to(dest ? dest : u"");
    TDiskFile in;
    // Opened without a caller name: the failure is told below, in the copy's own words.
    if (!named(src) || !in.Open(src, u"rb")) {
        error << u"Missing or cannot open:\n   " << from;
        return TCopyEnd::failed;
    }
    const bool writing = named(dest);
    const bool existed = writing && file_exists(dest);
    plat::os::TAtomicFile out;
    if (writing) {
        (void)enough_room(in, static_cast<char>(get_drive(dest)));
        if (const std::optional<TCopyEnd> end = begin_copy(out, from, to, existed, mode, error))
            return *end;
    }
    if (const std::optional<TCopyEnd> end = pass_blocks(in, writing ? &out : nullptr, progress, check, from, to, error))
        return *end;
    in.Close();
    if (check && !check->accept(error))
        return TCopyEnd::failed;
    if (!writing)
        return TCopyEnd::copied;
    const plat::os::TOsResult r = out.commit();
    if (!r) {
        // The finished copy was refused its place: the old file stays as it was.
        if (existed && out.rename_refused())
            return TCopyEnd::not_replaced;
        // The copy has its name, but the disk did not confirm it: it is not told as made, so
        // nothing that relies on it (a move's removal of the original) goes on.
        if (out.not_flushed())
            error << u"The copy was written to: " << to
                  << u"\nbut the disk did not confirm that it is saved, so it may not survive a power cut.";
        else
            error << u"Cannot write to file: " << to;
        append_reason(error, r.message);
        return TCopyEnd::failed;
    }
    return TCopyEnd::copied;
}

bool copy_file(const char16_t* dest, const char16_t* src, TCopyProgress progress, TCopyCheck* check, unsigned mode) {
    if (named(dest) && named(src) && plat::os::same_file(native_path(dest), native_path(src)))
        return true;
    // The source's times as they were before the copy read it.
    plat::os::TFileInfo times;
    const bool timed = named(src) && plat::os::file_info(native_path(src), times) && times.exists;
    TString error;
    return copy_ended(copy_blocks(dest, src, progress, check, error, mode), dest, timed ? &times : nullptr, error);
}

bool copy_ended(TCopyEnd end, const char16_t* dest, const plat::os::TFileInfo* times, const TString& error) {
    switch (end) {
    case TCopyEnd::copied:
        if (named(dest) && times)
            (void)plat::os::set_file_times(native_path(dest), times->atime_ns, times->mtime_ns);
        return true;
    case TCopyEnd::stopped: return true;
    case TCopyEnd::not_replaced: delete_msg(dest, "copy_file"); return false;
    case TCopyEnd::failed: break;
    }
    if (error.IsAny())
        info_box(error.Str_ptr(), nullptr);
    return false;
}

bool has_phf_suffix(const char16_t* path) {
    const TString name(path ? path : u"");
    if (name.Length() < 3)
        return false;
    TString tail;
    tail.Copy(name, -3);
    return tail.Eq(u"phf", 1);
}

bool is_phf(const char16_t* path) {
    if (has_phf_suffix(path))
        return true;
    const TString name(path ? path : u"");
    debug_msg(u"File: %s is not a physical file\n   (wrong suffix)", name.Str_ptr() ? name.Str_ptr() : u"", 1);
    return false;
}

void delete_msg(const char16_t* path, const char* where) {
    TString text(u"Cannot delete the file:\n   ");
    text << (path ? path : u"") << u"\n   in function " << (where ? where : "") << u"()";
    append_show_last_err(text);
}

// Carrying the records of one record file into another's layout or place. The work is
// done in a scratch file beside the file it is for; the finished file then takes that
// file's place through a complete copy renamed over it, so the original is never deleted
// first and a scratch file left behind by an interrupted run is never the only copy.

#include "records/copy/record_upgrade.h"

#include <string>

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/state_resets.h"
#include "records/physical_file.h"

const char* COMMON_CONVERSION = "VERSION_NUM=!;";
const char* SPECIFIC_CONVERSION = "";
[[maybe_unused]] const bool conversion_reset = plat::os::keep_initial(SPECIFIC_CONVERSION);
const char16_t* const NEWFILE_PHF = u"NEWFILE.PHF";
const char16_t* const IN_USE = u"Some users on the network are running\nthe software you are trying to install.\n\nAll "
                               u"users should exit the software, before installing.\n   (";
const char16_t* const CHK_MEDIA = u"Please check the media in the drive and try again.";
bool (*copy_recorD)(TPhysicalFile&) = nullptr;

namespace {

// The backup copy keeps no stored password: each keeps only the no-value marker.
const char* const BACKUP_CONVERSION = "ENV_PW=*;TEL_PW=*;";

TString scratch_beside(const char16_t* path) {
    TString name;
    get_dir(name, path);
    name << NEWFILE_PHF;
    return name;
}

void remove_scratch(const TString& name) { (void)plat::os::remove_file(native_path(name)); }

// The work file must not be the file it works for.
bool scratch_usable(const TString& scratch, const char16_t* path) {
    if (!plat::os::same_file(native_path(scratch), native_path(path)))
        return true;
    TString msg(u"Cannot convert the file:\n   ");
    msg << path << u"\nbecause its work file has the same name.";
    info_box(msg.Str_ptr(), nullptr);
    return false;
}

// The finished file takes the target's place; the scratch file goes either way. A copy
// that failed (a full disk) is told here in its own words; a target that could not be
// replaced (not_replaced) is the caller's to tell. Anything but copied leaves the target
// as it was.
TCopyEnd put_in_place(const char16_t* target, const TString& finished) {
    TString error;
    const TCopyEnd end = copy_blocks(target, finished.Str_ptr(), nullptr, nullptr, error);
    if (end == TCopyEnd::failed && error.IsAny())
        info_box(error.Str_ptr(), nullptr);
    remove_scratch(finished);
    return end;
}

// The record file is complete on disk (its buffered bytes written) and closed.
bool finish(TPhysicalFile& file) {
    const bool flushed = file.Flush();
    file.Close();
    return flushed;
}

} // namespace

signed char convert_data(const char16_t* dest, const char16_t* src, TCopyProgress progress, TCopyCheck* check) {
    if (!has_phf_suffix(dest) || !has_phf_suffix(src))
        return -1;
    if (!file_exists(src))
        return 0;
    if (!file_exists(dest))
        return copy_file(dest, src, progress, check) ? 1 : 0;

    const TString scratch = scratch_beside(dest);
    if (!scratch_usable(scratch, dest) || !scratch_usable(scratch, src))
        return 0;
    TString error;
    switch (copy_blocks(scratch.Str_ptr(), src, progress, check, error)) {
    case TCopyEnd::copied: break;
    case TCopyEnd::not_replaced: delete_msg(scratch.Str_ptr(), "copy_file"); return 0;
    case TCopyEnd::failed:
        if (error.IsAny())
            info_box(error.Str_ptr(), nullptr);
        return 0;
    case TCopyEnd::stopped: return 0;
    }

    TPhysicalFile old_file;
    TPhysicalFile made;
    if (!old_file.Open(dest, 'I', "convert_data") || !made.Open(scratch.Str_ptr(), 'U', "convert_data")) {
        old_file.Close();
        made.Close();
        remove_scratch(scratch);
        return 0;
    }
    std::string conversion(COMMON_CONVERSION);
    conversion += SPECIFIC_CONVERSION;
    bool copied = true;
    if (old_file.NumRecs("convert_data") > 0)
        copied = made.CopyFrom(old_file, conversion.c_str(), 0, nullptr);
    old_file.Close();
    if (!finish(made) || !copied) {
        remove_scratch(scratch);
        return 0;
    }
    const TCopyEnd placed = put_in_place(dest, scratch);
    if (placed == TCopyEnd::not_replaced) {
        TString msg(IN_USE);
        msg << scratch << u")";
        info_box(msg.Str_ptr(), nullptr);
    }
    return placed == TCopyEnd::copied ? 1 : 0;
}

namespace {

// Step two of a backup copy: the source keeps only the records that `keep` refused.
signed char split_source(TPhysicalFile& from, const char16_t* src, bool (*keep)(TPhysicalFile&)) {
    TString scratch = scratch_beside(src);
    if (!scratch_usable(scratch, src))
        return 0;
    TPhysicalFile rest;
    if (!rest.Create(from, scratch, nullptr)) {
        rest.Close();
        remove_scratch(scratch);
        problem(u"Can't create file without copied records", 1);
        return 0;
    }
    bool (*const previous)(TPhysicalFile&) = copy_recorD;
    copy_recorD = keep;
    const bool copied = rest.CopyFrom(from, "", 0, keep_record);
    copy_recorD = previous;
    from.Close();
    if (!finish(rest) || !copied) {
        // The source keeps all its records; the records already copied are only doubled.
        remove_scratch(scratch);
        return 1;
    }
    const TCopyEnd placed = put_in_place(src, scratch);
    if (placed == TCopyEnd::not_replaced)
        delete_msg(src, "copy_data3");
    return placed == TCopyEnd::copied ? 1 : 0;
}

// The empty work file of copy_data: in src's layout for a backup copy ('B'), else in
// dest's layout with dest's first record as the defaults of the fields that src lacks.
// False leaves no work file behind.
bool make_work_file(TPhysicalFile& made, TPhysicalFile& from, char mode, const char16_t* dest, TString& scratch) {
    TPhysicalFile layout;
    if (mode != 'B' && !layout.Open(dest, 'I'))
        return false;
    if (!made.Create(mode == 'B' ? from : layout, scratch, nullptr)) {
        made.Close();
        remove_scratch(scratch);
        info_box(CHK_MEDIA, nullptr);
        return false;
    }
    if (mode != 'B' && !made.CopyFrom(layout, nullptr, 1, nullptr)) {
        made.Close();
        remove_scratch(scratch);
        return false;
    }
    return true;
}

// The copy just put in place opens as a record file.
bool readable(const char16_t* dest) {
    TPhysicalFile test;
    if (test.Open(dest, 'I', "copy_data")) {
        test.Close();
        return true;
    }
    TString msg(u"Data was copied to the file:\n   ");
    msg << dest << u"\nbut it cannot be read.\n\nPlease try again.";
    info_box(msg.Str_ptr(), nullptr);
    return false;
}

} // namespace

signed char copy_data(const char16_t* dest, const char16_t* src, char mode, TCopyProgress progress,
                      bool (*keep)(TPhysicalFile&), bool split) {
    if (!file_exists(src))
        return 0;
    if (!is_phf(dest) || !is_phf(src))
        return -1;
    TPhysicalFile from;
    if (!from.Open(src, 'I'))
        return 0;
    TString scratch = scratch_beside(dest);
    if (!scratch_usable(scratch, dest) || !scratch_usable(scratch, src))
        return 0;

    TPhysicalFile made;
    if (!make_work_file(made, from, mode, dest, scratch))
        return 0;
    std::string conversion;
    if (mode == 'B') {
        conversion = BACKUP_CONVERSION;
    } else {
        conversion = COMMON_CONVERSION;
        conversion += SPECIFIC_CONVERSION;
    }
    const bool copied = made.CopyFrom(from, conversion.c_str(), 0, keep);
    if (!finish(made) || !copied) {
        remove_scratch(scratch);
        return 0;
    }
    const TCopyEnd placed = put_in_place(dest, scratch);
    if (placed == TCopyEnd::not_replaced)
        delete_msg(dest, "copy_data2");
    if (placed != TCopyEnd::copied)
        return 0;
    if (progress)
        (void)progress(static_cast<int32_t>(from.Size()));
    if (!readable(dest))
        return 0;
    if (mode == 'B' && split)
        return split_source(from, src, keep);
    return 1;
}

bool keep_record(TPhysicalFile& file) { return copy_recorD ? !copy_recorD(file) : true; }

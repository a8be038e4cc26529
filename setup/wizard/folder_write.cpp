/*
 * Decides whether an install folder can be written to, and returns either an empty text or a
 * refusal ready to show. The path is examined twice, once as a link and once through it, so a
 * broken link is told apart from a folder that does not exist yet. A missing folder is judged by
 * its nearest existing parent, an existing one by a trial write. The first failing check gives the
 * answer.
 */
#include "setup/wizard/folder_write.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/last_error.h"

namespace {

// The system's own words for the reason, after the line that names the folder.
TString refusal(const char16_t* heading, const TString& folder, const std::string& reason) {
    TString text(heading);
    text << folder << u"\n";
    append_native(text, reason);
    return text;
}

std::string reason_of(const std::error_code& error) { return error.message(); }

// The nearest folder above a missing one, where it would be made.
std::filesystem::path nearest_existing(std::filesystem::path p) {
    std::error_code error;
    // The folder itself is not tested, only what lies above it: for /home/u/a/b with only /home/u
    // there, the result is /home/u. A broken link on the way counts as existing, so the caller's
    // status call reports it instead of the walk passing over it.
    while (!p.empty() && p != p.root_path()) {
        p = p.parent_path();
        if (std::filesystem::exists(std::filesystem::symlink_status(p, error)))
            return p;
    }
    return p;
}

// A missing folder is made below the nearest existing one: it must be a folder this user may
// add entries to (a read-only disk says so here too).
TString missing_folder_refusal(const TString& given, const std::filesystem::path& folder) {
    const std::filesystem::path above = nearest_existing(folder);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(above, error);
    if (error)
        return refusal(u"Cannot create folder: ", given, reason_of(error));
    if (!std::filesystem::is_directory(status))
        return refusal(u"Cannot create folder: ", given, reason_of(std::make_error_code(std::errc::not_a_directory)));
    if (!plat::os::may_add_entries(above.string())) {
        // Read straight after the failed check, because later calls may overwrite the system's
        // last error.
        const std::error_code why(plat::os::last_errno(), std::generic_category());
        TString text = refusal(u"Cannot create folder: ", given, reason_of(why));
        text << u"\n   (";
        append_native(text, above.string());
        text << u")";
        return text;
    }
    return {};
}

} // namespace

TString folder_write_refusal(const TString& given) {
    const std::filesystem::path folder(native_path(given));
    std::error_code error;
    const std::filesystem::file_status own = std::filesystem::symlink_status(folder, error);
    const std::filesystem::file_status reached = std::filesystem::status(folder, error);
    // Must come before the missing-folder case, which would otherwise take a broken link for a
    // free name.
    if (std::filesystem::is_symlink(own) && !std::filesystem::exists(reached)) {
        TString text(u"Cannot create folder: ");
        text << given << u"\nIt is a link to a folder that cannot be reached:\n   ";
        std::error_code unread;
        append_native(text, std::filesystem::read_symlink(folder, unread).string());
        text << u"\n";
        // The error here is from following the link, as the second status call replaced the first
        // one's.
        append_native(text, reason_of(error ? error : std::make_error_code(std::errc::no_such_file_or_directory)));
        return text;
    }
    if (!std::filesystem::exists(reached))
        return missing_folder_refusal(given, folder);
    if (!std::filesystem::is_directory(reached))
        return refusal(u"Cannot install into: ", given, reason_of(std::make_error_code(std::errc::not_a_directory)));
    if (const plat::os::TOsResult written = plat::os::try_writing_into(folder.string()); !written)
        return refusal(u"Cannot write into folder: ", given, written.message);
    return {};
}

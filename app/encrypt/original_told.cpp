/*
 * Adds to a result message what became of the original after a move. The erase's report is split
 * into two lists, kept for contents that another name still holds and rest for what was not
 * erased, and these choose the wording for a file or a folder. The copy-on-write note is separate
 * and guarded by a flag that lasts for the run.
 */
#include "app/encrypt/original_told.h"

#include "app/encrypt/left_out.h"
#include "crypto/zipstep/erase_packed.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/copy_on_write.h"
#include "platform/os/path_parts.h"
#include "platform/os/state_resets.h"

std::function<bool(const std::string& path)> copy_on_write_seam = plat::os::on_copy_on_write_disk;

namespace {

// The note is for the run: once read, the user knows it of every later erase there.
bool copy_on_write_tolD = false;
// Stays below both variables: definitions in one file are initialised in order, so they already
// hold their initial values here.
[[maybe_unused]] const bool original_told_reset = plat::os::keep_initial(copy_on_write_seam, copy_on_write_tolD);

void tell_file(TString& msg, const TString& kept, const TString& rest) {
    if (!rest.IsEmpty())
        msg << u"\nbut the original one could not be erased: it stays where it was.";
    else if (!kept.IsEmpty())
        msg << u"\nand the original's name was removed, but not its contents: the file has another name "
               u"(a hard link), which still holds them.";
    else
        msg << u"\nand the original one was securely erased.";
}

void tell_folder(TString& msg, const TString& original, const TString& kept, const TString& rest) {
    if (!rest.IsEmpty())
        msg << u"\nand the original one was securely erased, except for what the encrypted folder does not "
               u"hold, which stays in:\n   "
            << original << u"\n"
            << shown_lines(rest, LEFT_OUT_SHOWN);
    else if (!kept.IsEmpty())
        msg << u"\nand the original one was securely erased, except for the contents of the files that have "
               u"another name as well:\n"
            << shown_lines(kept, LEFT_OUT_SHOWN);
    else
        msg << u"\nand the original one was securely erased.";
    // With both lists filled, the chain above has told only of rest, so kept follows here; kept
    // alone was told there.
    if (!rest.IsEmpty() && !kept.IsEmpty())
        msg << u"The files that have another name as well lost only their name in the folder:\n"
            << shown_lines(kept, LEFT_OUT_SHOWN);
}

} // namespace

void tell_original(TString& msg, const TString& original, const TString& left_behind, bool is_file) {
    TString kept, rest;
    split_contents_kept(left_behind, kept, rest);
    if (is_file)
        tell_file(msg, kept, rest);
    else
        tell_folder(msg, original, kept, rest);
}

void tell_copy_on_write(TString& msg, const TString& original) {
    // The flag comes first, so the disk is not asked again once the note was given. The containing
    // folder is asked about, since the original itself may be gone by now.
    if (copy_on_write_tolD || !copy_on_write_seam(plat::os::folder_part(native_path(without_slash(original)))))
        return;
    // Set only when the note is given, so a move on another kind of disk does not use it up.
    copy_on_write_tolD = true;
    msg << u"\n\nThis disk keeps old copies of what is overwritten (a copy-on-write file system): old copies of "
           u"the original may stay on it, where a secure erase cannot reach them.";
}

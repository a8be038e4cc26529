// Showing, and asking about, the output name that a container holds.
#include "crypto/container/stored_name_check.h"

#include "crypto/container/name_part.h"
#include "crypto/names/derived_names.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"

namespace {

constexpr int RENAMED_MSG = 392;

// "The encrypted file was originally named: ... but has been renamed to: ...", the old
// name being the ".zve" name that the stored name gives.
void renamed_text(TString& text, const TString& stored_name, const TString& enc_path) {
    TString old(stored_name);
    change_suffix(old, "zve");
    if (emsG.Upper() >= RENAMED_MSG && emsG.Lower() <= RENAMED_MSG && emsG[RENAMED_MSG].Length() > 0)
        text = emsG[RENAMED_MSG];
    else
        text = u"The encrypted file was originally named:\n   *OLD\nbut has been renamed to:\n   *NEW";
    text.Replace(u"*OLD", old.Str_ptr());
    text.Replace(u"*NEW", enc_path.Str_ptr());
}

bool something_there(const TString& out) {
    plat::os::TFileInfo info;
    return plat::os::file_info(native_path(out), info, false) && info.exists;
}

} // namespace

bool check_stored_name(const TString& stored_name, const TString& name, const TString& out, const TString& enc_path,
                       bool random_name, bool folder, bool notice_wanted, TStoredNameCheck& check) {
    check.asked_existing = false;
    check.asked = false;
    bool differs = random_name;
    if (!random_name) {
        TString own;
        last_part(own, enc_path);
        differs = !orig_suffix_quiet(own, !folder) || own != name;
    }
    if (!differs)
        return true;
    const bool hidden = name.Length() > 0 && name.Str_ptr()[0] == u'.';
    const bool there = something_there(out);
    if (!hidden && !there) {
        if (!random_name && notice_wanted && check.notice)
            renamed_text(*check.notice, stored_name, enc_path);
        return true;
    }
    TString question;
    if (random_name)
        question << u"The encrypted file:\n   " << enc_path << u"\nholds the name: " << name;
    else
        renamed_text(question, stored_name, enc_path);
    question << u"\n\n";
    if (hidden)
        question << u"The name starts with a dot: such a file is hidden, and programs read it as their settings "
                    u"(a login shell runs .bash_login, for one).";
    else
        question << u"A file or folder of that name is already there and would be replaced.";
    question << u"\n\nDecrypt it as:\n   " << out << u" ?";
    // No is the default: a key pressed without reading writes nothing.
    if (msg_box(question.Str_ptr(), u"Check the Name:", mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != mb::IDYES)
        return false;
    check.asked = true;
    check.asked_existing = there;
    return true;
}

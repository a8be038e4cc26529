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

// Whether an entry has the output's name (not followed), which, and whether it is a folder.
bool something_there(const TString& out, plat::os::TEntryId& id, bool& is_folder) {
    plat::os::TFileInfo info;
    if (!plat::os::file_info(native_path(out), info, false) || !info.exists)
        return false;
    id = {info.device, info.inode};
    is_folder = info.is_folder && !info.is_link;
    return true;
}

// Whether the container still has the name that encrypting the stored name gives it. Taken
// both ways: a suffix longer than four characters ("story.novel" in "story_novel.zve") is not
// restored from the container's name, yet the container was never renamed.
bool own_name_matches(const TString& enc_path, const TString& name, bool folder) {
    TString own;
    last_part(own, enc_path);
    TString derived(name);
    change_suffix(derived, "zve");
    if (own == derived)
        return true;
    return orig_suffix_quiet(own, !folder) && own == name;
}

} // namespace

bool output_name(const TString& given, TString& name, bool& folder_part) {
    last_part(name, given);
    // Anything in front of the last part other than the one separator a folder's name ends
    // with is a folder part.
    int end = given.Length();
    if (end > 1 && (given.Str_ptr()[end - 1] == u'/' || given.Str_ptr()[end - 1] == u'\\'))
        --end;
    folder_part = end > name.Length();
    for (int i = 0; i < name.Length(); ++i)
        if (name.Str_ptr()[i] == 0)
            return false;
    return name.Length() > 0 && name != u"." && name != u"..";
}

TNameConcerns name_concerns(const TString& name, bool folder_part, bool there) {
    TNameConcerns c;
    c.hidden = name.Length() > 0 && name.Str_ptr()[0] == u'.';
    c.folder_part = folder_part;
    c.existing = there;
    return c;
}

namespace {

// What the container gives, and why that is asked about.
void question_text(TString& question, const TNameConcerns& concerns, const TString& stored_name, const TString& name,
                   const TString& enc_path, bool random_name, bool differs, bool merges,
                   const TStoredNameCheck& check) {
    if (!random_name && differs)
        renamed_text(question, stored_name, enc_path);
    else
        question << u"The encrypted file:\n   " << enc_path
                 << (random_name ? u"\nholds the name: " : u"\ngives the name: ") << name;
    if (concerns.folder_part && check.given)
        question << u"\n\nThe name comes with a folder part: " << *check.given << u"\nOnly its last part is used.";
    if (concerns.hidden)
        question << u"\n\nThe name starts with a dot: such a file is hidden, and programs read it as their settings "
                    u"(a login shell runs .bash_login, for one).";
    if (concerns.existing && merges)
        question << u"\n\nA folder of that name is already there: what the encrypted folder holds would be merged "
                    u"into it. The next question names what it would replace there.";
    else if (concerns.existing)
        question << u"\n\nA file or folder of that name is already there and would be replaced.";
}

} // namespace

bool check_stored_name(const TString& stored_name, const TString& name, const TString& out, const TString& enc_path,
                       bool random_name, bool folder, bool notice_wanted, TStoredNameCheck& check) {
    check.asked_existing = false;
    check.asked = false;
    const bool differs = random_name || !own_name_matches(enc_path, name, folder);
    // The container's own name, given back, is what the user chose to decrypt: replacing a
    // file of that name is the caller's ordinary question.
    bool there_folder = false;
    const bool there = something_there(out, check.existing, there_folder);
    const TNameConcerns concerns = name_concerns(name, check.given != nullptr, there);
    if (!concerns.hidden && !concerns.folder_part && !(concerns.existing && differs)) {
        if (!random_name && differs && notice_wanted && check.notice)
            renamed_text(*check.notice, stored_name, enc_path);
        return true;
    }
    TString question;
    question_text(question, concerns, stored_name, name, enc_path, random_name, differs, folder && there_folder, check);
    question << u"\n\nDecrypt it as:\n   " << out << u" ?";
    // No is the default: a key pressed without reading writes nothing.
    if (msg_box(question.Str_ptr(), u"Check the Name:", mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != mb::IDYES)
        return false;
    check.asked = true;
    check.asked_existing = there;
    return true;
}

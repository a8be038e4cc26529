/*
 * Builds one message box that reports decrypts into folders which were cut off before they ended.
 * The list comes from take_interrupted_merges, and each entry passes through two steps that append
 * to the same text: first what was put back, then what still lies elsewhere. Nothing here moves or
 * deletes files; the wording rests wholly on the state and lists each entry carries.
 */
#include "setup/uninstall/cut_off_told.h"

#include <algorithm>
#include <string>
#include <vector>

#include "crypto/workfile/work_journal.h"
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/path_parts.h"

namespace {

using TState = TInterruptedMerge::TState;

// Words are indented by six columns and a path by nine, so both sit under the folder's name, which
// the caller indents by three. An empty path adds no line.
void line(TString& text, const char16_t* words, const std::string& path = {}) {
    text << u"\n      " << words;
    if (!path.empty()) {
        text << u"\n         ";
        append_native(text, path);
    }
}

// What was put back and where each original it could not give its name back to is now.
void tell_done(TString& text, const TInterruptedMerge& merge) {
    // This return skips only the put-back lines: tell_left still runs for the same entry and goes
    // by its state.
    if (merge.complete) {
        line(text, u"it was complete: what it decrypted stays in place");
        return;
    }
    // In the other states a line appears only if something was restored or kept as changed. A
    // Stuck entry with one restored file reads "put back in part", then tell_left names the folder
    // holding the rest.
    if (merge.state == TState::PutBack)
        line(text, merge.kept_changed.empty() ? u"put back as it was before the decrypt"
                                              : u"put back, but for what you changed since, kept as you left it");
    else if (!merge.restored.empty() || !merge.kept_changed.empty())
        line(text, u"put back in part");
    for (const auto& [name, kept] : merge.beside)
        line(text, u"an original kept beside what took its name, as:", kept);
    if (merge.private_kept)
        line(text, u"its hidden folder holds something the program did\n      not make, so it stays:",
             merge.private_folder);
}

// Where what was not put back lies: nothing tries again, for the program is gone.
void tell_left(TString& text, const TInterruptedMerge& merge) {
    // There is no default: a state added without a case here would leave its entry silent about
    // what remains.
    switch (merge.state) {
    case TState::PutBack: return;
    case TState::Away:
        line(text, u"not there now (is its disk there?): what it had\n      replaced stays in its hidden folder:",
             merge.private_folder);
        return;
    case TState::Moved:
        text << u"\n      nothing is at that name: the folder was moved away\n      or deleted, and its hidden work "
                u"folder ";
        // Only the last part of the path is shown, since the full path no longer leads there.
        append_native(text, plat::os::name_part(merge.private_folder));
        text << u"\n      went with it, with what the decrypt had replaced";
        return;
    case TState::NotFound:
        text << u"\n      the folder there is not the one it decrypted into:\n      what it had replaced stays in its "
                u"hidden folder ";
        append_native(text, plat::os::name_part(merge.private_folder));
        text << u"\n      inside that folder, wherever it is now";
        return;
    case TState::Stuck:
        line(text, u"not all could be put back: the rest stays in its\n      hidden folder:", merge.private_folder);
        return;
    case TState::Earlier:
        line(text,
             u"made by an earlier version, so nothing was moved\n      back: what it had replaced stays in its "
             u"hidden folder:",
             merge.private_folder);
        return;
    }
}

} // namespace

void tell_settled_merges() {
    const std::vector<TInterruptedMerge> merges = take_interrupted_merges();
    if (merges.empty())
        return;
    TString text(u"Decrypts into these folders had been cut off before\nthey were complete:");
    for (const TInterruptedMerge& merge : merges) {
        text << u"\n\n   ";
        append_native(text, merge.folder);
        tell_done(text, merge);
        tell_left(text, merge);
    }
    // Said once for the whole box: with one complete entry and one incomplete, it still appears.
    if (std::any_of(merges.begin(), merges.end(), [](const TInterruptedMerge& m) { return !m.complete; }))
        text << u"\n\nThe encrypted files were kept: you can decrypt them again.";
    info_box(text.Str_ptr(), nullptr);
}

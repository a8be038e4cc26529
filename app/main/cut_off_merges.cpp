#include "app/main/cut_off_merges.h"

#include "crypto/workfile/work_journal.h"
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/path_parts.h"

namespace {

using TState = TInterruptedMerge::TState;

void list_names(TString& text, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        text << u"\n   ";
        append_native(text, name);
    }
}

// Where the hidden folder stays when it holds what the program did not make (a file the
// user saved into it): it is theirs, so it is kept.
void tell_private_kept(TString& text, const TInterruptedMerge& merge) {
    if (!merge.private_kept)
        return;
    text << u"\n\nIts hidden folder holds something the program\ndid not make, so it was kept:\n   ";
    append_native(text, merge.private_folder);
}

// A put-back the disk did not confirm may not survive a power cut: said, with the disk's words.
void tell_not_flushed(TString& text, const TInterruptedMerge& merge) {
    if (merge.not_flushed.empty())
        return;
    text << u"\n\nThe disk did not confirm that this is saved, so it\nmay not survive a power cut:\n   ";
    append_native(text, merge.not_flushed);
}

// What was put back, and what the user had changed since the cut, left as they left it, with
// where each original it had replaced is now: also when the rest could not be put back, for
// a name the user never made is among them.
void tell_done(TString& text, const TInterruptedMerge& merge) {
    if (!merge.restored.empty()) {
        text << u"\n\nPut back as it was before the decrypt:";
        list_names(text, merge.restored);
    }
    if (!merge.kept_changed.empty()) {
        text << u"\n\nChanged after the decrypt was cut off, so kept\nas you left it:";
        list_names(text, merge.kept_changed);
    }
    if (!merge.beside.empty()) {
        text << u"\n\nWhat the decrypt had replaced there is kept\nbeside it, under the name:";
        for (const auto& [name, kept] : merge.beside) {
            text << u"\n   ";
            append_native(text, kept);
        }
    }
}

void tell_put_back(TString& text, const TInterruptedMerge& merge) {
    if (merge.complete) {
        text << u"\n\nEverything it decrypted had been moved into place\nand stays there.";
        return;
    }
    if (merge.kept_changed.empty() && merge.beside.empty()) {
        text << u"\n\nEvery file it had replaced is back as it was,\nand what it had added is gone. The encrypted\n"
                u"file was kept: you can decrypt it again.";
        return;
    }
    tell_done(text, merge);
    text << u"\n\nThe encrypted file was kept: you can decrypt it again.";
}

// The folder is not at its name, where its disk is: its private folder lies inside it, so no
// path to it is true now; only its name is.
void tell_moved(TString& text, const TInterruptedMerge& merge) {
    text << u"\n\nNothing is at that name now: the folder was moved\naway or deleted, and its hidden work folder\n   ";
    append_native(text, plat::os::name_part(merge.private_folder));
    text << u"\nwent with it. What the decrypt had replaced is kept\nthere, inside the folder, wherever that is now.\n"
            u"If the folder comes back to its name, the next\nstart puts it back.";
}

// What was not put back, and where it lies meanwhile: the words before and after the path of
// the hidden folder.
void tell_left(TString& text, const TInterruptedMerge& merge) {
    const char16_t* before = u"";
    const char16_t* after = u"\nThis is tried again at the next start.";
    switch (merge.state) {
    case TState::Moved: tell_moved(text, merge); return;
    case TState::Away:
        before = u"\n\nWhat it had replaced cannot be put back now:\nis its disk there? It is kept in the hidden "
                 u"folder:\n   ";
        break;
    case TState::NotFound:
        before = u"\n\nThe folder there now is not the one it decrypted\ninto: it was moved or replaced. What the "
                 u"decrypt\nhad replaced is kept in its hidden folder:\n   ";
        after = u"\nin the folder it decrypted into, wherever that is\nnow. This is tried again at the next start.";
        break;
    case TState::Stuck:
        before =
            u"\n\nWhat it had replaced cannot all be put back now.\nWhat is left is kept in its hidden folder:\n   ";
        break;
    case TState::Earlier:
        before = u"\n\nIt was made by an earlier version, so nothing was\nmoved back. What it had replaced is kept in "
                 u"its\nhidden folder:\n   ";
        after = u"";
        break;
    case TState::PutBack: return;
    }
    text << before;
    append_native(text, merge.private_folder);
    text << after;
}

} // namespace

void tell_cut_off_merges() {
    for (const TInterruptedMerge& merge : take_interrupted_merges()) {
        TString text(u"A decrypt into the folder:\n   ");
        append_native(text, merge.folder);
        text << u"\nwas cut off before it was complete.";
        if (merge.state == TState::PutBack) {
            tell_put_back(text, merge);
            tell_not_flushed(text, merge);
            tell_private_kept(text, merge);
        } else {
            if (merge.state == TState::Stuck)
                tell_done(text, merge);
            tell_left(text, merge);
            if (merge.state == TState::Stuck)
                tell_not_flushed(text, merge);
        }
        info_box(text.Str_ptr(), nullptr);
    }
}

#include "crypto/zipstep/namesake_question.h"

#include <algorithm>
#include <iterator>

#include "crypto/workfile/work_file.h"
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/zip/merge_preview.h"

namespace {

using plat::zip::TNamesake;

// A box shows this many names; the rest are counted.
constexpr size_t NAMES_SHOWN = 12;

bool yes_no_default(const TString& text, const char16_t* title) {
    return msg_box(text.Str_ptr(), title, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) == mb::IDYES;
}

// Why the merge cannot replace a namesake, as the user is told it.
const char16_t* refusal_words(plat::zip::TRefusal refusal) {
    switch (refusal) {
    case plat::zip::TRefusal::NotYours: return u"not yours";
    case plat::zip::TRefusal::NotEmpty: return u"a folder with files in it";
    case plat::zip::TRefusal::Unreadable: return u"a folder you cannot read";
    case plat::zip::TRefusal::NotWritable: return u"a folder you cannot write to";
    case plat::zip::TRefusal::None: break;
    }
    return u"";
}

// The folder merged into itself, which the box names by its name, not as one of its entries.
bool is_the_folder(const TNamesake& n) { return n.path.empty(); }

void append_name(TString& text, const TNamesake& n, bool with_reason) {
    text << u"\n   ";
    append_native(text, n.path);
    if (with_reason) {
        text << u"   (" << refusal_words(n.refused) << u")";
    } else if (n.link) {
        text << u"   (a link: the link is replaced, not what it leads to)";
    } else if (n.newer || n.read_only) {
        text << u"   (" << (n.newer ? u"newer in the folder" : u"") << (n.newer && n.read_only ? u", " : u"")
             << (n.read_only ? u"read-only" : u"") << u")";
    }
}

// What a yes loses that the user may not have in the encrypted folder: a copy changed since the
// encrypt, one the user had made read-only to keep, or a link the user made there (an archive
// holds none).
bool changed(const TNamesake& n) { return n.newer || n.read_only || n.link; }

// The names, cut with a count when there are more than a box shows.
void append_names(TString& text, const std::vector<TNamesake>& names, bool with_reason) {
    for (size_t i = 0; i < names.size() && i < NAMES_SHOWN; ++i)
        append_name(text, names[i], with_reason);
    if (names.size() > NAMES_SHOWN)
        text << u"\n   ... and " << static_cast<int>(names.size() - NAMES_SHOWN) << u" more";
}

// Every changed copy is named, whatever their number, for each is lost on yes; the others fill
// the box up to what it shows, and the rest of them are counted.
void append_replaced(TString& text, std::vector<TNamesake> names) {
    std::stable_partition(names.begin(), names.end(), [](const TNamesake& n) { return n.newer; });
    const auto unchanged = std::stable_partition(names.begin(), names.end(), changed);
    const auto named = static_cast<size_t>(unchanged - names.begin());
    const size_t shown = std::max(named, std::min(names.size(), NAMES_SHOWN));
    for (size_t i = 0; i < shown; ++i)
        append_name(text, names[i], false);
    if (shown < names.size())
        text << u"\n   ... and " << static_cast<int>(names.size() - shown)
             << u" more, none of them newer in the folder, read-only or a link";
}

} // namespace

bool agree_to_unpack_over(const TString& target, bool is_file) {
    TString msg(u"The ");
    msg << (is_file ? u"file" : u"folder") << u": " << target << u"\nalready exists\n\nDo you want to over-write it?";
    // A folder of the user's is merged into and asked about as such; what this question is
    // about is no folder, and goes whole.
    if (!is_file)
        msg << u"\n\nWhat is there is not a folder: the decrypted folder takes its place "
               u"(a link goes itself, never what it leads to).";
    return yes_no_default(msg, u"Already Exists:");
}

bool agree_to_merge_into(const TString& target, const std::vector<TNamesake>& namesakes) {
    const std::vector<TNamesake>& names = namesakes;
    TString msg(u"The folder: ");
    msg << target << u"\nalready exists\n\n";
    if (names.empty()) {
        msg << u"What the encrypted folder holds is added to it;\nnothing in it is replaced.";
    } else {
        msg << u"What the encrypted folder holds replaces " << (names.size() == 1 ? u"this file" : u"these files")
            << u" in it\nwith its own " << (names.size() == 1 ? u"copy" : u"copies")
            << u"; everything else in the folder is kept:";
        append_replaced(msg, names);
    }
    // Yes only adds when nothing is replaced: the question asks what it will do.
    msg << (names.empty()       ? u"\n\nDo you want to add it to the folder?"
            : names.size() == 1 ? u"\n\nDo you want to replace this file?"
                                : u"\n\nDo you want to replace these files?");
    return yes_no_default(msg, u"Already Exists:");
}

bool merge_can_take(const TString& target, const std::vector<TNamesake>& namesakes) {
    // A folder the user cannot write to is named only where the merge puts something into it,
    // which the preview judged; it is never one of the entries replaced.
    std::vector<TNamesake> refused;
    std::vector<TNamesake> unwritable;
    bool folder_refused = false;
    for (const TNamesake& n : namesakes) {
        if (n.refused == plat::zip::TRefusal::None)
            continue;
        if (is_the_folder(n))
            folder_refused = true;
        else
            (n.refused == plat::zip::TRefusal::NotWritable ? unwritable : refused).push_back(n);
    }
    if (refused.empty() && unwritable.empty() && !folder_refused)
        return true;
    TString msg(u"The folder: ");
    msg << target << u"\nalready exists";
    if (folder_refused)
        msg << u", and you cannot write to it";
    if (!unwritable.empty()) {
        msg << (folder_refused ? u";\nnor can you write to " : u", and you cannot write to ")
            << (unwritable.size() == 1 ? u"this folder in it,\nwhere " : u"these folders in it,\nwhere ")
            << u"the encrypted folder would put its files:";
        append_names(msg, unwritable, false);
    }
    if (!refused.empty()) {
        msg << (!unwritable.empty() ? u"\nNor can what the encrypted folder holds\nreplace "
                : folder_refused    ? u";\nnor can what the encrypted folder holds\nreplace "
                                    : u", and what the encrypted folder holds\ncannot replace ")
            << (refused.size() == 1 ? u"this" : u"these") << u" in it:";
        append_names(msg, refused, true);
    }
    if (refused.empty() && unwritable.empty())
        msg << u".";
    msg << u"\n\nNothing was decrypted into it.";
    (void)msg_box(msg.Str_ptr(), u"Already Exists:", mb::OK | mb::ICONSTOP);
    return false;
}

bool agree_to_replace_decrypted(const TString& path) { return agree_to_overwrite(path); }

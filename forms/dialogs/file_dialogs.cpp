/*
 * Asks the user for a file or folder and hands the choice back as text. Opening and saving share
 * file_dialog, which gets its type list from get_filter, fills the dialog and runs it; the two
 * folder pickers set up their own questions. Each public question declares its TKeepCurrentFolder
 * first, so it is destroyed last and the folder is restored after the dialog has been deleted.
 */
#include "forms/dialogs/file_dialogs.h"

#include <string>
#include <string_view>

#include "forms/dialogs/dialog_owner.h"
#include "forms/dialogs/open_file.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/char_utils.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"
#include "platform/os/utf.h"
#include "platform/os/volumes.h"

namespace {

String text_of(const char16_t* text) { return text ? String(text) : String(); }
String text_of(const TString& text) { return text.Str_ptr() ? String(text.Str_ptr()) : String(); }

// A folder that does not exist yet opens the dialog in the nearest one above it that does,
// never in whatever folder the program happens to run in.
TString nearest_folder(const TString& folder) {
    std::string path = native_path(folder);
    // For "/a/b/c" where only "/a" exists, the path shrinks to "/a/b" and then "/a". A name
    // without a slash ends up empty, and "/" ends the loop untested.
    while (!path.empty() && path != "/" && !plat::os::is_folder(path)) {
        const size_t slash = path.find_last_of('/');
        path = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    TString found;
    append_native(found, path);
    return found;
}

// need_name: the open dialog counts a run only when it gave a name; the save dialog takes
// whatever it returns.
bool file_dialog(TOpenDialog& dialog, TString& path, const char16_t* title, const char16_t* filter,
                 const char16_t* folder, const char16_t* extension, TOpenOptions options, bool need_name) {
    // get_filter may return a pointer into this text, so it must live until the filter has been
    // copied into the dialog.
    TString out;
    int index = 1;
    const char16_t* types = get_filter(filter, extension, out, index);
    dialog.FileName = text_of(path);
    dialog.Filter = text_of(types);
    dialog.FilterIndex = index;
    dialog.Title = text_of(title);
    dialog.InitialDir = text_of(folder);
    dialog.DefaultExt = text_of(extension);
    dialog.Options = options;
    // After a failed run the dialog may already have been deleted with its owner, so none of its
    // fields are read.
    if (!run_dialog(dialog))
        return false;
    path = dialog.FileName.c_str();
    return !need_name || !dialog.FileName.empty();
}

} // namespace

TKeepCurrentFolder::TKeepCurrentFolder() : folder_(plat::os::current_folder()) {}

TKeepCurrentFolder::~TKeepCurrentFolder() {
    // An empty name means there is nothing to return to. A failed change is ignored, as a
    // destructor has no result to report it with.
    if (!folder_.empty() && plat::os::current_folder() != folder_)
        (void)plat::os::change_folder(folder_);
}

const char16_t* get_filter(const char16_t* filter, const char16_t* extension, TString& out, int& index) {
    std::u16string pattern = u"*.";
    if (extension)
        pattern += extension;
    if (filter && *filter) {
        const std::u16string_view text(filter);
        // With "Text (*.txt)|*.txt|Word (*.doc)|*.doc" and "doc", the first hit lies inside the
        // second description; two "(" come before it, so the index is 2. This relies on one "("
        // per entry. Without an extension the pattern is a bare "*.", which finds the first one in
        // the list.
        const size_t p = text.find(pattern, 1);
        if (p != std::u16string_view::npos) {
            // The entry is the one whose description holds the pattern: count the "(" up to it.
            index = 0;
            for (size_t i = 0; i <= p; ++i)
                index += text[i] == u'(';
            return filter;
        }
    }
    if (!extension || !*extension) {
        info_box(u"No file types", nullptr);
        return nullptr;
    }
    TString upper(extension);
    for (int i = 0; i < upper.Length(); ++i)
        upper[i] = toupper(upper[i]);
    // For "txt" and no filter this builds "TXT File (*.TXT)|*.txt|"; only the description is in
    // capitals, the pattern keeps the extension as given.
    out = filter ? filter : u"";
    out << upper << u" File (*." << upper << u")|*." << extension << u"|";
    index = 1;
    return out.Str_ptr();
}

bool open_dialog(TString& path, TComponent* owner, const char16_t* title, const char16_t* filter,
                 const char16_t* folder, const char16_t* extension, int t) {
    TKeepCurrentFolder keep;
    auto dialog = make_dialog<TOpenFile>(owner, t);
    return file_dialog(*dialog, path, title, filter, folder, extension,
                       ofHideReadOnly | ofPathMustExist | ofFileMustExist, true);
}

bool save_dialog(TString& path, TComponent* owner, const char16_t* title, const char16_t* filter,
                 const char16_t* folder, const char16_t* extension) {
    TKeepCurrentFolder keep;
    auto dialog = make_dialog<TSaveDialog>(owner);
    return file_dialog(*dialog, path, title, filter, folder, extension,
                       ofOverwritePrompt | ofHideReadOnly | ofPathMustExist, false);
}

bool choose_folder(TString& folder, const char16_t* caption, HWND parent, bool new_folder) {
    TKeepCurrentFolder keep;
    String root;
    String start;
    // A folder of one character or none, such as "/", leaves both root and start empty.
    if (folder.Length() > 1) {
        // The tree starts at the volume that holds the folder, as a browser rooted at its drive.
        if (std::optional<plat::os::TVolume> volume = plat::os::volume_of_path(native_path(folder))) {
            TString r;
            append_native(r, volume->root);
            root = text_of(r);
        }
        // The start is given even when no volume was found; the root is then empty.
        start = text_of(folder);
    }
    String chosen;
    if (!select_folder(text_of(caption), root, start, new_folder, parent, chosen))
        return false;
    folder = chosen.c_str();
    return true;
}

bool choose_folder(TString& folder, TComponent* owner, const char16_t* title, int t, unsigned extra) {
    TKeepCurrentFolder keep;
    auto dialog = make_dialog<TOpenFile>(owner, t);
    dialog->Title = text_of(title);
    dialog->InitialDir = text_of(nearest_folder(folder));
    dialog->Options = ofHideReadOnly | ofNoValidate | ofPickFolder | extra;
    // The order matters: FileName may be read only once run_dialog has confirmed that the dialog
    // is still alive.
    if (!run_dialog(*dialog) || dialog->FileName.empty())
        return false;
    // A folder typed in full (which may not exist yet) is taken whole, without a final "/".
    folder = dialog->FileName.c_str();
    // The length test keeps "/" itself whole; "/a/b/" has length 5 and loses the character at
    // index 4.
    if (folder.Length() > 1 && folder.Str_ptr()[folder.Length() - 1] == u'/')
        folder.Takeout(folder.Length() - 1, 1);
    return true;
}

// The keys of an asymmetric item (the user's private keys in turn, or one made again from
// a creation key) and the original folder that the item names.

#include <string>
#include <vector>

#include "app/decrypt/creation_private_key.h"
#include "app/decrypt/decrypt_dialog.h"
#include "app/decrypt/key_failure.h"
#include "crypto/container/container.h"
#include "crypto/erase/secure_erase.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_parts.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tedit.h"

namespace {

constexpr int NONE_FITS_MSG = 326;
constexpr int CREATION_KEY_MSG = 340;
constexpr int ORIGINAL_FOLDER_MSG = 394;
constexpr char16_t PUBLIC_KEY_NAME[] = u".creation-key";

bool is_separator(char16_t c) { return c == u'/' || c == u'\\'; }

// The folder part of a stored path, as it was stored. Containers made elsewhere store
// "C:\docs\report.pdf": there a '\' ends a folder as '/' does here, so both count, and the
// folder keeps the separators it was stored with. A name with no folder in front has none.
TString folder_of(const TString& stored) {
    TString slashed(stored);
    slashed.ReplaceAll(u"\\", u"/");
    const std::string native = native_path(slashed);
    if (plat::os::without_slash(native).find('/') == std::string::npos)
        return TString();
    // The folder part is the front of the path, as long in either form.
    TString folder;
    append_native(folder, plat::os::folder_part(native));
    TString out(stored);
    out.Truncate(folder.Length());
    return out;
}

// A folder of this computer: an absolute path that is there.
bool folder_here(const TString& folder) {
    return folder.Length() > 0 && folder.Str_ptr()[0] == u'/' && is_a_folder(folder.Str_ptr());
}

// The folders of a path, in order.
std::vector<std::u16string> folders_of(const TString& path) {
    std::vector<std::u16string> parts(1);
    for (int i = 0; i < path.Length(); ++i) {
        const char16_t c = path.Str_ptr()[i];
        if (!is_separator(c))
            parts.back() += c;
        else if (!parts.back().empty())
            parts.emplace_back();
    }
    if (parts.back().empty())
        parts.pop_back();
    return parts;
}

// The original folder leads through a folder whose name starts with a dot
// ("~/.config/autostart", "~/.ssh"): where programs keep their settings and what they run at
// login. A container names such a folder only to plant something there. What the encrypted
// file's own folder shares with it from the root down was the user's choice, not the
// container's, and does not count.
bool through_dot_folder(const TString& folder, const TString& here) {
    const std::vector<std::u16string> to = folders_of(folder), own = folders_of(here);
    size_t shared = 0;
    while (shared < to.size() && shared < own.size() && to[shared] == own[shared])
        ++shared;
    for (size_t i = shared; i < to.size(); ++i)
        if (to[i][0] == u'.')
            return true;
    return false;
}

// The whole folder is shown before anything is written there; No is the default, so a key
// pressed without reading writes nothing.
bool agree_to_original(HWND owner, const TString& folder) {
    TString question(emsG[ORIGINAL_FOLDER_MSG]);
    if (question.IsEmpty())
        question = u"Are you sure you want to save\nto the original folder?";
    question << u"\n\n   " << folder;
    return msg_box(owner, question.Str_ptr(), u"Save to the Original Folder:",
                   mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) == mb::IDYES;
}

TString with_separator(const TString& folder) {
    TString out(folder);
    if (out.Length() == 0 || out.Str_ptr()[out.Length() - 1] != u'/')
        out << u"/";
    return out;
}

} // namespace

bool TDecryptDialog::GetOriginal(TString& path, TString key, bool show_error) {
    TString original, error;
    if (!get_original(original, path, key, error)) {
        if (!show_error)
            return true;
        ShowBalloon(error.IsEmpty() ? u"Cannot read the encrypted file" : error.Str_ptr(), pFromName);
        return false;
    }
    const TString folder = folder_of(original);
    TString here;
    get_dir(here, path.Str_ptr());
    if (here.IsEmpty())
        here = u".";
    if (through_dot_folder(folder, here)) {
        TString text(u"The original folder:\n   ");
        text << folder << u"\nis a hidden folder, or lies in one, where programs keep their settings."
             << u"\nNothing is decrypted there. Choose another place to save to.";
        ShowBalloon(text.Str_ptr(), pOriginal);
        return false;
    }
    if (!folder_here(folder)) {
        // The engine would be told to write where nothing can be written.
        TString text(u"The original folder:\n   ");
        text << folder << u"\ndoes not exist on this computer.\nChoose another place to save to.";
        ShowBalloon(text.Str_ptr(), pOriginal);
        return false;
    }
    original_folder = with_separator(folder);
    if (plat::os::same_file(native_path(folder), native_path(here))) {
        out_folder = original_folder;
        return true;
    }
    TString caption(u"Save to the Original Folder: ");
    caption << folder;
    pOriginal->SetCaption(caption.Str_ptr());
    if (!agree_to_original(Handle(), folder))
        return false;
    original_ok = true;
    out_folder = original_folder;
    return true;
}

char TDecryptDialog::DecryptPrivate(bool view_edit, TString& key_name, TString& error) {
    const bool ask_original = !view_edit && !is_text && pOriginal->Checked() && !original_ok;
    TString last;
    bool failure_shown = false;
    for (int i = 1; i <= private_keys.Num_ele(); ++i) {
        const TString name = private_keys[i];
        TString key_path(name);
        key_path << u"_vkey.zve";
        if (ask_original && !original_ok && !GetOriginal(from_path, key_path, false))
            return 'S';
        error = u"";
        last = name;
        const bool ok = RunEngine(key_path, view_edit, error);
        if (ok || error.IsEmpty()) {
            history_key = name;
            history_key << u".bkey";
            if (!ok)
                return 'S';
            // An earlier key's failure is no longer what happened: this key opened the file.
            if (failure_shown)
                pMessage->SetCaption(u"");
            key_name = name;
            return 'Y';
        }
        // What stood in the way was not the key (the output cannot be written): every other
        // key would meet it too, and none of them is to blame.
        if (!failed_for_key(error)) {
            if (failure_shown)
                pMessage->SetCaption(u"");
            return 'E';
        }
        failure_shown = true;
        TString text(u"Failed with private key ");
        text << name << u":\n" << error;
        pMessage->SetCaption(text.Str_ptr());
        tslice();
    }
    if (!last.IsEmpty()) {
        history_key = last;
        history_key << u".bkey";
    }
    key_needed = true;
    DecryptionType->SetCaption(emsG[CREATION_KEY_MSG].Str_ptr());
    ShowBalloonFocus(NONE_FITS_MSG, pPassword);
    return 'S';
}

bool TDecryptDialog::DecryptCreation(TString& key, bool view_edit, TString& error) {
    TCreationPrivateKey derived;
    if (!derived.Make(key, error))
        return false;
    TString key_path(derived.Path());
    if (!view_edit && !is_text && pOriginal->Checked() && !original_ok && !GetOriginal(from_path, key_path, false))
        return false;
    if (!RunEngine(key_path, view_edit, error))
        return false;
    history_key = u"";
    if (!view_edit)
        return true;
    // The re-encryption after View/Edit takes this public key; the creation key itself is
    // kept nowhere. The name cannot be the decrypted file's, which has no leading dot
    // unless it came so: then another is drawn.
    TString public_key(out_folder);
    public_key << PUBLIC_KEY_NAME << u".bkey";
    for (int n = 2; file_exists(public_key.Str_ptr()); ++n) {
        public_key = out_folder;
        public_key << PUBLIC_KEY_NAME << u"-" << n << u".bkey";
    }
    if (!derived.SavePublic(public_key)) {
        TString plain(from_path);
        error = u"Cannot save the public key created with this creation key";
        if (!erase_file(plain))
            error << u"\nand the decrypted copy cannot be erased:\n   " << from_path;
        return false;
    }
    history_key = public_key;
    return true;
}

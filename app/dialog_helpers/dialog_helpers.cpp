/*
 * Shared steps of the dialogs: filling placeholders in captions, making room for a control that
 * appears, checking a typed key and listing key files. The layout functions build on each other,
 * as lay_out_text_box sizes its box and then lets shift_down push the rest of the form away.
 * key_accepted joins the character and length checks and shows the refusal at the box.
 */
#include <algorithm>

#include "app/dialog_helpers/dialog_helpers.h"
#include "crypto/charset/character_sets.h"
#include "forms/controls/control_values.h"
#include "forms/dialogs/blink_dialog.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/text/text_compare.h"
#include "platform/vcl/tedit.h"

void set_caption(TControl* control, const char* key, TString& value) {
    TString text;
    get_string_item(text, control, false);
    // The caption is written back only when the placeholder was found in it.
    if (text.Replace(TString(key).Str_ptr(), value.Str_ptr()))
        set_item(control, text.Str_ptr());
}

// Fills both placeholders: "*A *What" becomes "Some Text" for a text and "A File" for a file.
void set_caption(TControl* control, TString& what) {
    TString text;
    get_string_item(text, control, false);
    text.Replace(u"*What", what.Str_ptr());
    text.Replace(u"*A", what == u"Text" ? u"Some" : u"A");
    set_item(control, text.Str_ptr());
}

// Hidden controls move too: the key list and the key box are shown later beside the method
// they belong to, and left behind they would lie under the grown control.
void shift_down(TBlinkMsgDialog* form, TControl* control) {
    // A control whose top lies within two gaps of this one's counts as standing in the same row
    // and stays where it is.
    const int below = control->Top() + 2 * OBJ_GAP;
    int y = form->ClientHeight();
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl* c = form->Controls(i);
        if (c != control && c->Top() > below && c->Top() < y)
            y = c->Top();
    }
    // Moves the nearest control below to one gap under this one. With a gap of 8, a control at 100
    // with height 200 and the next one at 130, the shift is 8 - 30 + 200 = 178, and the next one
    // lands at 308. With nothing below, y is the form's bottom edge, which is moved the same way.
    const int shift = OBJ_GAP + (control->Top() - y) + control->Height();
    form->SetClientHeight(form->ClientHeight() + shift);
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl* c = form->Controls(i);
        if (c != control && c->Top() > below)
            c->SetTop(c->Top() + shift);
    }
    control->Show();
}

void align_before(TLabel* heading, TControl* control) {
    // A caption beside its box keeps twice the gap, so the two do not read as one.
    heading->SetLeft(control->Left() - 2 * OBJ_GAP - heading->Width());
}

// The order matters: shift_down measures the box's top and height, so both are set before it. The
// paste button is placed afterwards, because the shift may move it too.
void lay_out_text_box(TBlinkMsgDialog* form, TControl* text, const TControl* item, const TControl* browse,
                      TControl* heading, TControl* paste) {
    constexpr int TEXT_ROWS = 10;
    text->SetLeft(item->Left());
    text->SetTop(item->Top());
    // The box ends where the browse buttons end, clear of the form's edge.
    text->SetWidth(browse->Left() + browse->Width() - text->Left());
    text->SetHeight(TEXT_ROWS * item->Height());
    // The heading stays beside the box instead of being pushed below it.
    heading->SetTop(text->Top());
    shift_down(form, text);
    // Centred in the space left of the box; a button wider than that space starts at the form's
    // edge.
    paste->SetLeft(std::max(0, (text->Left() - paste->Width()) / 2));
    paste->SetTop(text->Top() + (text->Height() - paste->Height()) / 2);
    paste->Show();
}

TString passes_text(int passes) {
    TString text(u"(with ");
    text << passes << u" pass" << (passes == 1 ? u"" : u"es") << u")";
    return text;
}

TString kind_word(bool is_text, bool is_file) { return is_text ? u"Text" : is_file ? u"File" : u"Folder"; }

// Returns the number of the message to show, or 0 when the length fits. Lengths 9 and 45 are both
// accepted; 8 and 46 are not.
int key_length_refusal(const TString& key) {
    constexpr int KEY_RANGE_MSG = 319;
    constexpr int KEY_SHORT_MSG = 320;
    constexpr int KEY_LONG_MSG = 321;
    constexpr int MIN_KEY = 9;
    constexpr int MAX_KEY = 45;
    if (key.IsEmpty())
        return KEY_RANGE_MSG;
    if (key.Length() < MIN_KEY)
        return KEY_SHORT_MSG;
    return key.Length() > MAX_KEY ? KEY_LONG_MSG : 0;
}

const char16_t KEY_CHARS_NOTE[] = u"\nDon't type blanks or\nthese characters: {}%()\\=";

// Stops at the first bad character; text is changed only when the key is refused. An empty key
// passes here and is left to the length check.
bool key_chars_refusal(const TString& key, TString& text) {
    constexpr int KEY_RANGE_MSG = 319;
    for (int i = 0; i < key.Length(); ++i) {
        if (!valid_pw_char(key.Str_ptr()[i])) {
            text = emsG[KEY_RANGE_MSG];
            text << KEY_CHARS_NOTE;
            return true;
        }
    }
    return false;
}

bool key_accepted(TBlinkMsgDialog* form, TControl* box, const TString& key) {
    TString bad_chars;
    // Characters are checked before the length, so a short key with a bad character is answered
    // for the character, and one balloon is shown at most.
    if (key_chars_refusal(key, bad_chars)) {
        form->ShowBalloonFocusInRoom(bad_chars.Str_ptr(), box);
        return false;
    }
    const int refusal = key_length_refusal(key);
    if (refusal)
        form->ShowBalloonFocusInRoom(refusal, box);
    return refusal == 0;
}

bool is_zve(const TString& path) {
    TString suffix;
    get_suffix(suffix, path);
    return suffix.Eq(u"zve", match_flag::no_case);
}

void fix_hint(TEdit* edit) {
    String hint = edit->Hint();
    // Turns a backslash followed by n in the hint into a real line break. Two characters become
    // one, so the search goes on right after the break.
    for (size_t at = hint.find(u"\\n"); at != String::npos; at = hint.find(u"\\n", at + 1))
        hint.replace(at, 2, u"\n");
    edit->SetHint(hint);
}

int get_bv_keys(TListN<TString>& list, const char16_t* pattern) {
    list.Destroy();
    // The pattern is expected to start with a single star, and the rest of it is cut from each
    // name found: "*_vkey.zve" has 10 characters, so 9 are cut and "Ann_vkey.zve" is listed as
    // "Ann".
    const int cut = std::max(0, text_length(pattern) - 1);
    TString found;
    while (file_search(found, pattern, false)) {
        if (found.Contains(u"Ntru", match_flag::no_case))
            continue;
        found.Truncate(std::max(0, found.Length() - cut));
        list.Add(found);
    }
    // The dialog then shows no keys: the user is told why first.
    if (!file_search_failure().IsEmpty()) {
        TString text(u"The keys could not be listed:\n   ");
        text << file_search_failure();
        info_box(text.Str_ptr(), nullptr);
    }
    return list.Num_ele();
}

// Appends to msg. With secret set, the other arguments are not looked at; otherwise key_name may
// be null or empty, which stands for a key made from a creation key.
void show_how(TString& msg, bool secret, const char16_t* key_name, const char* which) {
    if (secret) {
        msg << u"\nwith the secret key";
        return;
    }
    msg << u"\nwith the " << which;
    if (key_name && *key_name)
        msg << u" key: " << key_name;
    else
        msg << u" key created from a creation key";
}

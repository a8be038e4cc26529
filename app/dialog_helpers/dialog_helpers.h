#pragma once

// What the encrypt, decrypt and key-pair dialogs share: filling their texts' placeholders,
// making room in their layouts, and the key and file checks they all make the same way.

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"

class TBlinkMsgDialog;
class TControl;
class TEdit;
class TLabel;

// Puts `what` into a control's caption, text or form title where "*What" stands, and makes
// the first "*A" read "Some" when `what` is "Text" ("A" otherwise), so one wording serves all.
void set_caption(TControl* control, TString& what);
// The same for one placeholder.
void set_caption(TControl* control, const char* key, TString& value);
// Shows a control that just grew, pushing what lies under it down to make space.
void shift_down(TBlinkMsgDialog* form, TControl* control);
// Moves a heading so that it ends twice OBJ_GAP before the control it heads.
void align_before(TLabel* heading, TControl* control);
// Text mode: the text box takes the place of the item box, ten of its rows high and ending
// where the browse button ends, with room made below it; the heading stays beside the box
// and the Paste button is centred in the space left of it and shown.
void lay_out_text_box(TBlinkMsgDialog* form, TControl* text, const TControl* item, const TControl* browse,
                      TControl* heading, TControl* paste);
// The note beside the erase box: "(with 1 pass)", "(with 3 passes)".
TString passes_text(int passes);
// The word of a dialog's kind: "Text", "File" or "Folder".
TString kind_word(bool is_text, bool is_file);
// The message that refuses a key by its length (none, under 9 or over 45 characters), 0
// for a key of a length every dialog that takes one accepts.
int key_length_refusal(const TString& key);
// The note under the key box on the characters a key may not hold.
extern const char16_t KEY_CHARS_NOTE[];
// True when the key holds a character the cipher cannot be keyed with (a blank, a letter
// outside its set); text then receives the refusal, message 319 and the note. Every dialog
// that takes a key asks this before the engine sees the key.
bool key_chars_refusal(const TString& key, TString& text);
// Both refusals above in their order, as a focusing balloon on the key box; true when the
// key passes them.
bool key_accepted(TBlinkMsgDialog* form, TControl* box, const TString& key);
// Whether the path ends in the containers' suffix ".zve" (any case).
bool is_zve(const TString& path);
// Hints are stored with "\n" escapes; this makes them line breaks.
void fix_hint(TEdit* edit);
// The key names of the working folder's files of the pattern ("*.bkey"), without the
// sample pair's ("Ntru", any case); the count.
int get_bv_keys(TListN<TString>& list, const char16_t* pattern);
// A dialog's mark that its OK click is being handled, held for as long as the click runs:
// the boxes a click shows run their own loops, and a second press meanwhile must not start
// the work again. Refused() when the mark was already set: that press does nothing.
class TClickInProgress {
public:
    explicit TClickInProgress(bool& busy) : busy_(busy), refused_(busy) { busy_ = true; }
    ~TClickInProgress() {
        if (!refused_)
            busy_ = false;
    }
    TClickInProgress(const TClickInProgress&) = delete;
    TClickInProgress& operator=(const TClickInProgress&) = delete;
    bool Refused() const { return refused_; }

private:
    bool& busy_;
    bool refused_;
};
// Appends how an item was enciphered: with the secret key, with the `which` key of that
// name, or with one created from a creation key (empty name).
void show_how(TString& msg, bool secret, const char16_t* key_name, const char* which);

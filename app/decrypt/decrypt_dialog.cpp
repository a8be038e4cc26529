/*
 * Drives the decrypt dialog from the choice of an item up to the OK click. Execute settles
 * from_path from the start file or the picker, Create then binds the layout's controls and keeps
 * its caption templates, and FormShow resets the boxes and lays the dialog out for a text or shows
 * the chosen file. The click handlers keep the output choices exclusive, and pOkClick later reads
 * them from the controls. While ignore_count is raised, changes the program makes to the boxes are
 * not taken for the user's.
 */
#include "app/decrypt/decrypt_dialog.h"

#include <algorithm>
#include <initializer_list>

#include "app/decrypt/start_file.h"
#include "app/dialog_helpers/box_handlers.h"
#include "app/dialog_helpers/dialog_helpers.h"
#include "app/login/authorize_dialog.h"
#include "forms/base/handler_table.h"
#include "forms/dialogs/file_dialogs.h"
#include "forms/metrics/text_measure.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/text/text_compare.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/window_messages.h"
#include "records/program/settings_vars.h"

namespace {

constexpr int CHOOSE_ITEM_MSG = 308;
constexpr int NO_PRIVATE_KEYS_MSG = 337;
constexpr int SAVE_TO_MSG = 393;
constexpr char16_t ENCRYPTED_FILTER[] = u"Encrypted Files/Folders (*.zve)|*.zve|";

} // namespace

TDecryptDialog::TDecryptDialog(TComponent* owner, char kind)
    : TBlinkMsgDialog(owner), is_file(kind == 'f'), is_text(kind == 'T') {}

void TDecryptDialog::PublishHandlers() {
    TBlinkMsgDialog::PublishHandlers();
    // The strings are the names the layout uses, so a handler renamed on one side only is no
    // longer found. View/Edit has no row of its own: pOkClick tells the two buttons apart by their
    // sender.
    static const THandlerRow<TDecryptDialog> rows[] = {
        {u"pBrowseClick", &TDecryptDialog::pBrowseClick},
        {u"pBrowseFolderClick", &TDecryptDialog::pBrowseFolderClick},
        {u"pSameEncryptedClick", &TDecryptDialog::pSameEncryptedClick},
        {u"pOriginalClick", &TDecryptDialog::pOriginalClick},
        {u"pEraseOriginalClick", &TDecryptDialog::pEraseOriginalClick},
        {u"pPasswordChange", &TDecryptDialog::pPasswordChange},
        {u"pPasswordKeyDown", &TDecryptDialog::pPasswordKeyDown},
        {u"pPasswordKeyUp", &TDecryptDialog::pPasswordKeyUp},
        {u"pTextChange", &TDecryptDialog::pTextChange},
        {u"pPasteClick", &TDecryptDialog::pPasteClick},
        {u"pOkClick", &TDecryptDialog::pOkClick},
    };
    publish_handlers<TDecryptDialog>(*this, rows);
}

void TDecryptDialog::Create() {
    // The layout's check boxes fire their handlers while it is read.
    ++ignore_count;
    TBlinkMsgDialog::Create();
    ignore_count = std::max(0, ignore_count - 1);
    // Its buttons lie below the key's balloon: they stay put when the balloon goes.
    keep_balloon_room = true;
    FromHeading = find_component<TLabel>(this, u"FromHeading");
    pFromName = find_component<TEdit>(this, u"pFromName");
    pBrowse = find_component<TButton>(this, u"pBrowse");
    DecryptionType = find_component<TLabel>(this, u"DecryptionType");
    Label2 = find_component<TLabel>(this, u"Label2");
    pPwHeading = find_component<TLabel>(this, u"pPwHeading");
    pPassword = find_component<TEdit>(this, u"pPassword");
    pSameEncrypted = find_component<TCheckBox>(this, u"pSameEncrypted");
    pOriginal = find_component<TCheckBox>(this, u"pOriginal");
    ToHeading = find_component<TLabel>(this, u"ToHeading");
    pToFolder = find_component<TEdit>(this, u"pToFolder");
    pBrowseFolder = find_component<TButton>(this, u"pBrowseFolder");
    pEraseOriginal = find_component<TCheckBox>(this, u"pEraseOriginal");
    NumPasses = find_component<TLabel>(this, u"NumPasses");
    pText = find_component<TMemo>(this, u"pText");
    pPaste = find_component<TButton>(this, u"pPaste");
    pViewEdit = find_component<TButton>(this, u"pViewEdit");
    // Taken before SetupWhat first fills the placeholders. Read any later, the templates would
    // already hold a word such as "File", and a change of kind could not replace it.
    caption_template_ = Caption();
    from_template_ = FromHeading->Caption();
    erase_template_ = pEraseOriginal->Caption();
    ok_template_ = pOk->Caption();
    init_sizes(Canvas());
}

// The argument is ignored: the base always runs with true. A text with no start file skips the
// picker and goes straight to the dialog.
int TDecryptDialog::Execute(bool) {
    if (!file_to_opeN.IsEmpty())
        from_path = file_to_opeN;
    else if (!is_text && Browse() == 2)
        return 2;
    return TBlinkMsgDialog::Execute(true);
}

int TDecryptDialog::Browse() {
    TString title(emsG[CHOOSE_ITEM_MSG]);
    title.Replace(u"*name", is_file ? u"file" : u"folder");
    title.Replace(u"encrypt", u"decrypt");
    if (!is_file)
        title << u" (Files without an underscore)";
    for (;;) {
        // The picker works on a copy, so from_path changes only when a choice is accepted. After a
        // refused private key the loop offers the former item again, not the refused one.
        TString chosen(from_path);
        if (!open_dialog(chosen, this, title.Str_ptr(), ENCRYPTED_FILTER, nullptr, nullptr, IDLE_time))
            return 2;
        // A private key is opened only by the engine, with the master password.
        if (chosen.Contains(u"_vkey.zve", match_flag::no_case)) {
            info_box(NO_PRIVATE_KEYS_MSG, this);
            continue;
        }
        from_path = chosen;
        return 1;
    }
}

TString TDecryptDialog::KindWord() const { return kind_word(is_text, is_file); }

void TDecryptDialog::FormShow(TObject* sender) {
    TBlinkMsgDialog::FormShow(sender);
    // Hidden or shown, the label says what is true: a screen reader may read it either way.
    NumPasses->SetCaption(passes_text(ERASE_passes).Str_ptr());
    pPassword->SetCaption(u"");
    ++ignore_count;
    pEraseOriginal->SetChecked(OVER_write_zve);
    ignore_count = std::max(0, ignore_count - 1);
    // Called by hand so that NumPasses follows the box even if setting it fired nothing. The
    // handler can only store back the value just read from OVER_write_zve.
    pEraseOriginalClick(pEraseOriginal);
    if (is_text) {
        SetupWhat();
        SetActiveControl(pText);
    } else {
        ShowFile();
    }
    fix_hint(pPassword);
    pViewEdit->SetVisible(is_file && !is_text);
    // A file handed to the program at start goes straight to View/Edit. A folder cannot
    // be viewed: it is decrypted as the buttons would.
    if (file_to_opeN.IsEmpty() || !is_file)
        return;
    pOk->Hide();
    // Raised so that clearing the box for this one view does not reach OVER_write_zve: the user's
    // standing choice about erasing survives it.
    ++ignore_count;
    pEraseOriginal->SetChecked(false);
    ignore_count = std::max(0, ignore_count - 1);
    pEraseOriginal->Hide();
    NumPasses->Hide();
    pOk->SetDefault(false);
    pViewEdit->SetDefault(true);
    // The dialog asked for nothing the user did here: where the desktop keeps it behind
    // another window, one box names the file it opened, with the dialog already there.
    TString told(u"Data Zelvane has opened ");
    told << name_startP(from_path.Str_ptr() ? from_path.Str_ptr() : u"") << u": its window \"" << Caption().c_str()
         << u"\" is behind another window";
    bring_window_forward(
        Handle(),
        [this, serial = Serial(), told](bool came) {
            // The answer may come after the dialog has closed, so object_alive is asked before
            // Showing() touches the dialog. The text was captured by value because the local one
            // is gone by then.
            if (!came && object_alive(this, serial) && Showing())
                info_box(told.Str_ptr(), this);
        },
        HANDED_FORWARD_MS);
    // Only a convenience: the user can still press the default button.
    (void)post_message(pViewEdit->Handle(), BM_CLICK, 0, 0);
}

void TDecryptDialog::SetupWhat() {
    TString what = KindWord();
    // Done once only: a repeated pass would empty pText and lose what the user had put there.
    if (is_text && !text_laid_out_) {
        text_laid_out_ = true;
        for (TControl* c :
             std::initializer_list<TControl*>{pEraseOriginal, NumPasses, pFromName, pBrowse, pSameEncrypted, pOriginal,
                                              ToHeading, pToFolder, pBrowseFolder})
            c->Hide();
        lay_out_text_box(this, pText, pFromName, pBrowse, FromHeading, pPaste);
        setting_text = true;
        pText->SetCaption(u"");
        setting_text = false;
        DecryptionType->SetCaption(u"");
        // A text has no output folder and nothing to erase: the message line and the
        // buttons move up into the place of those rows.
        const int unused = pMessage->Top() - pSameEncrypted->Top();
        // With pMessage at 300 and pSameEncrypted at 180, unused is 120: the message goes to 180,
        // a button at 330 goes to 210, and the form becomes 120 shorter.
        for (TControl* c : std::initializer_list<TControl*>{pMessage, pOk, pViewEdit, pCancel})
            c->SetTop(c->Top() - unused);
        SetClientHeight(ClientHeight() - unused);
    }
    // The kind may have changed since the last time: the placeholders are filled afresh.
    SetCaption(caption_template_);
    FromHeading->SetCaption(from_template_);
    pEraseOriginal->SetCaption(erase_template_);
    pOk->SetCaption(ok_template_);
    set_caption(FromHeading, what);
    set_caption(this, what);
    set_caption(pEraseOriginal, what);
    set_caption(pOk, what);
    for (TControl* c : std::initializer_list<TControl*>{FromHeading, DecryptionType, pSameEncrypted, pOriginal,
                                                        ToHeading, pPwHeading, pEraseOriginal})
        c->Font()->SetSize(8);
    // Comes after the captions and the font size are set, since both change how wide the heading
    // is.
    align_before(FromHeading, pFromName);
    // The heading takes the edit's left and pushes the edit to the right, so a second pass would
    // push both further. With a gap of 4, an edit at 100, a heading 50 wide and the button at 400,
    // right is 392 and the edit moves to 158 with a width of 234. A heading too long for the row
    // gives width 0, not a negative one.
    if (!to_heading_moved_) {
        to_heading_moved_ = true;
        ToHeading->SetLeft(pToFolder->Left());
        const int right = pBrowseFolder->Left() - 2 * OBJ_GAP;
        pToFolder->SetLeft(ToHeading->Left() + ToHeading->Width() + 2 * OBJ_GAP);
        pToFolder->SetWidth(std::max(0, right - pToFolder->Left()));
    }
    pViewEdit->SetVisible(is_file && !is_text);
}

void TDecryptDialog::pBrowseClick(TObject*) {
    (void)Browse(); // a cancelled choice leaves the item as it was
    ShowFile();
}

void TDecryptDialog::pBrowseFolderClick(TObject*) {
    if (!choose_folder(out_folder, emsG[SAVE_TO_MSG].Str_ptr(), Handle(), IDLE_time != 0))
        return;
    pToFolder->SetEnabled(true);
    pToFolder->SetCaption(out_folder.Str_ptr());
    // Clearing the two boxes cannot disable pToFolder again: their handlers return at once when
    // their box is unchecked.
    pSameEncrypted->SetChecked(false);
    pOriginal->SetChecked(false);
}

// This box and pOriginal exclude each other, yet both may be off, which means the folder in
// pToFolder. Clearing the other box here does not loop back, because its handler acts only on a
// checked box. Unchecking this one leaves pToFolder as it is.
void TDecryptDialog::pSameEncryptedClick(TObject*) {
    if (Ignoring() || !pSameEncrypted->Checked())
        return;
    pOriginal->SetChecked(false);
    pToFolder->SetEnabled(false);
}

void TDecryptDialog::pOriginalClick(TObject*) {
    if (Ignoring() || !pOriginal->Checked())
        return;
    pSameEncrypted->SetChecked(false);
    pToFolder->SetEnabled(false);
}

void TDecryptDialog::pEraseOriginalClick(TObject*) {
    const bool on = pEraseOriginal->Checked();
    // The box's own visibility counts too: when a start file hides the box, the pass count must
    // not appear alone.
    NumPasses->SetVisible(on && pEraseOriginal->Visible());
    if (on) {
        NumPasses->SetCaption(passes_text(ERASE_passes).Str_ptr());
    }
    if (!Ignoring())
        OVER_write_zve = on;
}

// The typed key is cleaned for every kind of item, but only an asymmetric one ('A') changes its
// label. The label foretells what pOkClick will do: an empty box tries the stored private keys, a
// typed key is taken as a creation key.
void TDecryptDialog::pPasswordChange(TObject*) {
    TString cleaned;
    clean_pw(cleaned, pPassword);
    if (enc_type != 'A')
        return;
    if (cleaned.IsEmpty())
        ShowPrivateKeyLabel();
    else
        DecryptionType->SetCaption(emsG[340].Str_ptr());
}

// pw_hidden carries the state of the mask from this handler to pPasswordKeyUp, which covers the
// key again.
void TDecryptDialog::pPasswordKeyDown(TObject*, WORD& key, TShiftState) {
    reveal_key_on_ctrl(pPassword, key, pw_hidden);
}

void TDecryptDialog::pPasswordKeyUp(TObject*, WORD&, TShiftState) { mask_key_again(pPassword, pw_hidden); }

void TDecryptDialog::pPasteClick(TObject*) { paste_into_empty(pText); }

/*
 * Sets up the encrypt dialog for a file, a folder or typed text and keeps its controls in step
 * with the program-wide settings. Execute has the file or folder picked first; FormShow then fits
 * texts and layout to the kind and ends by loading the settings into the controls. A later change
 * of method runs ScreenToPerm and then PermToScreen, so the settings are the one state the form is
 * drawn from. ShowSettings wraps that pair so that clicks raised by the redraw do not start
 * another. A one-shot timer opens the key list and shows the balloon for an already encrypted
 * file.
 */
#include "app/encrypt/encrypt_dialog.h"

#include <algorithm>

#include "app/dialog_helpers/box_handlers.h"
#include "app/dialog_helpers/dialog_helpers.h"
#include "app/login/authorize_dialog.h"
#include "forms/base/handler_table.h"
#include "forms/controls/list_items.h"
#include "forms/dialogs/file_dialogs.h"
#include "forms/metrics/text_measure.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/message_table.h"
#include "foundation/files/file_utils.h"
#include "foundation/text/text_compare.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlists.h"
#include "records/program/settings_vars.h"

bool lost_msg_showN = false;
// The constant exists for its initialiser, which makes keep_initial run at program start.
[[maybe_unused]] const bool lost_msg_reset = plat::os::keep_initial(lost_msg_showN);

namespace {

constexpr int CHOOSE_ITEM_MSG = 308;
constexpr int KEY_RANGE_MSG = 319;
constexpr int ENCRYPTED_MSG = 359;
constexpr int SAVE_TO_MSG = 393;
constexpr char16_t NO_KEYS[] = u"    (No public keys)";

// Beside a radio button, vertically centred on it.
void place_beside(TControl* box, TControl* button) {
    box->SetLeft(button->Left() + button->Width() + 2 * OBJ_GAP);
    // A box taller than the button starts above it: with a button at 100, 17 high, and a box 21
    // high, the top is 100 + (17 - 21) / 2 = 98.
    box->SetTop(button->Top() + (button->Height() - box->Height()) / 2);
}

} // namespace

TEncryptDialog::TEncryptDialog(TComponent* owner, char kind)
    : TBlinkMsgDialog(owner), is_file(kind == 'f'), is_text(kind == 'T') {}

void TEncryptDialog::PublishHandlers() {
    TBlinkMsgDialog::PublishHandlers();
    static const THandlerRow<TEncryptDialog> rows[] = {
        {u"pBrowseClick", &TEncryptDialog::pBrowseClick},
        {u"pBrowseFolderClick", &TEncryptDialog::pBrowseFolderClick},
        {u"pSymmetricClick", &TEncryptDialog::pSymmetricClick},
        {u"pEraseOriginalClick", &TEncryptDialog::pEraseOriginalClick},
        {u"pPasswordChange", &TEncryptDialog::pPasswordChange},
        {u"pPasswordKeyDown", &TEncryptDialog::pPasswordKeyDown},
        {u"pPasswordKeyUp", &TEncryptDialog::pPasswordKeyUp},
        {u"pPasteClick", &TEncryptDialog::pPasteClick},
        {u"pOkClick", &TEncryptDialog::pOkClick},
        {u"SetupTimer", &TEncryptDialog::SetupTimer},
    };
    publish_handlers<TEncryptDialog>(*this, rows);
}

void TEncryptDialog::Create() {
    TBlinkMsgDialog::Create();
    FromHeading = find_component<TLabel>(this, u"FromHeading");
    pFromName = find_component<TEdit>(this, u"pFromName");
    pBrowse = find_component<TButton>(this, u"pBrowse");
    ToHeading = find_component<TLabel>(this, u"ToHeading");
    pToFolder = find_component<TEdit>(this, u"pToFolder");
    pBrowseFolder = find_component<TButton>(this, u"pBrowseFolder");
    BlankTo = find_component<TLabel>(this, u"BlankTo");
    pSymmetric = find_component<TRadioButton>(this, u"pSymmetric");
    pAsymmetricKey = find_component<TRadioButton>(this, u"pAsymmetricKey");
    pPublicKeyDX = find_component<TComboBox>(this, u"pPublicKeyDX");
    pAsymmetricPw = find_component<TRadioButton>(this, u"pAsymmetricPw");
    pPassword = find_component<TEdit>(this, u"pPassword");
    Label2 = find_component<TLabel>(this, u"Label2");
    pRandomFFName = find_component<TCheckBox>(this, u"pRandomFFName");
    pEraseOriginal = find_component<TCheckBox>(this, u"pEraseOriginal");
    NumPasses = find_component<TLabel>(this, u"NumPasses");
    pText = find_component<TMemo>(this, u"pText");
    pPaste = find_component<TButton>(this, u"pPaste");
    Setup = find_component<TTimer>(this, u"Setup");
    init_sizes(Canvas());
}

int TEncryptDialog::Execute(bool) {
    // Text has nothing to pick. For the other kinds a cancelled picker returns before the base
    // class runs the dialog.
    if (!is_text && Browse() == 2)
        return 2;
    // The caller's argument is ignored: this dialog always asks the base class for a modal run.
    return TBlinkMsgDialog::Execute(true);
}

int TEncryptDialog::Browse() {
    TString title(emsG[CHOOSE_ITEM_MSG]);
    title.Replace(u"*name", is_file ? u"file" : u"folder");
    const bool chosen =
        is_file ? open_dialog(from_path, this, title.Str_ptr(), u"Any File (*.*)|*.*|", nullptr, nullptr, IDLE_time)
                : choose_folder(from_path, title.Str_ptr(), Handle(), false);
    if (!chosen)
        return 2;
    pFromName->SetCaption(from_path.Str_ptr());
    return 1;
}

bool TEncryptDialog::RandomName() const { return is_file ? RANDOM_fname : RANDOM_dir_name; }

TString TEncryptDialog::KindWord() const { return kind_word(is_text, is_file); }

const char16_t* TEncryptDialog::KindNoun() const { return is_text ? u"text block" : is_file ? u"file" : u"folder"; }

void TEncryptDialog::close_up_under(TControl* box, int gap) {
    // The rows the text hides leave a band under the box: what is shown below it moves up
    // to begin one row gap under it, and the form ends that much higher.
    const int bottom = box->Top() + box->Height();
    // Starting from the form's height covers the case of nothing visible below the box: the form
    // then ends one gap under it.
    int next = ClientHeight();
    for (int i = 0; i < ControlCount(); ++i)
        if (TControl* c = Controls(i); c->Visible() && c != box && c->Top() >= bottom)
            next = std::min(next, c->Top());
    // With the box ending at 200, the next visible control at 260 and a gap of 8, everything moves
    // up 52 and that control lands on 208. A result of zero or less means there is no band to
    // close, and nothing is pushed down.
    const int up = next - bottom - gap;
    if (up <= 0)
        return;
    // Hidden controls move too, so that one shown later, such as the key list, still stands in its
    // row.
    for (int i = 0; i < ControlCount(); ++i)
        if (TControl* c = Controls(i); c != box && c->Top() >= bottom)
            c->SetTop(c->Top() - up);
    SetClientHeight(ClientHeight() - up);
}

void TEncryptDialog::FormShow(TObject* sender) {
    TBlinkMsgDialog::FormShow(sender);
    // Hidden or shown, the label says what is true: a screen reader may read it either way.
    NumPasses->SetCaption(passes_text(ERASE_passes).Str_ptr());
    for (TControl* c : std::initializer_list<TControl*>{FromHeading, ToHeading, pSymmetric, pAsymmetricKey,
                                                        pAsymmetricPw, pPassword, pRandomFFName, pEraseOriginal})
        c->Font()->SetSize(8);
    TString what = KindWord();
    if (is_text) {
        // Hidden before the layout is closed up, because close_up_under counts only visible
        // controls when it looks for the next row.
        for (TControl* c : std::initializer_list<TControl*>{pRandomFFName, pEraseOriginal, NumPasses, pFromName,
                                                            ToHeading, pToFolder, BlankTo, pBrowse, pBrowseFolder})
            c->Hide();
        // Measured before lay_out_text_box rearranges the form: an item box at 40, 21 high, with
        // the folder box at 69 gives a row gap of 8.
        const int row_gap = pToFolder->Top() - (pFromName->Top() + pFromName->Height());
        lay_out_text_box(this, pText, pFromName, pBrowse, FromHeading, pPaste);
        pText->SetCaption(u"");
        close_up_under(pText, row_gap);
    }
    set_caption(FromHeading, what);
    // Aligned after the caption is filled in, since the heading is placed by where it ends and the
    // word can change its width.
    align_before(FromHeading, pFromName);
    align_before(ToHeading, pToFolder);
    pToFolder->SetCaption(u"");
    set_caption(pRandomFFName, what);
    set_caption(this, what);
    set_caption(pOk, what);
    pPassword->SetCaption(u"");
    fix_hint(pPassword);
    // Erasing the original destroys it: each dialog asks afresh, so a user who ticked it once
    // does not erase the next original without having chosen to.
    if (!is_text)
        OVER_write = false;
    // Nothing is stored first: the controls still show the layout's own state, which would
    // overwrite the saved method.
    ShowSettings(false);
    if (is_text)
        SetActiveControl(pText);
    Setup->SetEnabled(true);
}

void TEncryptDialog::ShowSettings(bool store_first) {
    // A count rather than a flag, so that nested calls stay ignored until the outermost one ends.
    ++ignore_count;
    if (store_first)
        ScreenToPerm();
    PermToScreen();
    // Until the keys are backed up, an encryption to a public key is refused in a balloon
    // below that key's row: with that method the dialog is laid out with the balloon's room,
    // so the button the user aims at does not move when it shows.
    if (pAsymmetricKey->Checked() && !KEYS_backed_up) {
        TString text(emsG[BACKUP_FIRST_MSG]);
        text.Replace(u"*WHAT", KindNoun());
        ReserveBalloonRoom(text.Str_ptr(), pAsymmetricKey, pOk);
    }
    ignore_count = std::max(0, ignore_count - 1);
}

void TEncryptDialog::GetKeys() {
    get_bv_keys(public_keys, u"*.bkey");
    // Set even when no key was found, so PermToScreen does not search the folder again; a key file
    // added while the dialog is open is not noticed by it.
    keys_read = true;
}

void TEncryptDialog::PermToScreen() {
    if (ENCRYPT_type == 'A') {
        if (!keys_read)
            GetKeys();
        if (public_keys.Num_ele() == 0) {
            // This runs again on later clicks, so the bracket in the caption serves as the mark
            // that the note is already there. Without the test the note would be added, and the
            // width doubled, each time.
            if (pAsymmetricKey->Caption().find(u'(') == String::npos) {
                pAsymmetricKey->SetCaption(pAsymmetricKey->Caption() + NO_KEYS);
                pAsymmetricKey->SetWidth(2 * pAsymmetricKey->Width());
            }
        } else {
            new_list_box(pPublicKeyDX, public_keys, nullptr);
            pPublicKeyDX->Show();
            // The list was just refilled, so the first key is selected again on each redraw.
            pPublicKeyDX->SetItemIndex(0);
        }
        pAsymmetricKey->SetChecked(true);
        pPassword->Hide();
    } else {
        // Any type other than 'A' and 'S' is taken as the creation key, which ScreenToPerm stores
        // as 'C'.
        TRadioButton* button = ENCRYPT_type == 'S' ? pSymmetric : pAsymmetricPw;
        button->SetChecked(true);
        // Both typed-key methods share one box, which moves to whichever button is checked.
        place_beside(pPassword, button);
        pPassword->Show();
        pPublicKeyDX->Hide();
        SetActiveControl(pPassword);
    }
    pRandomFFName->SetChecked(is_file ? RANDOM_fname : RANDOM_dir_name);
    pEraseOriginal->SetChecked(OVER_write);
    // Asked while the form is being shown too, before any control can really take the focus.
    if (pPassword->Visible() && pPassword->Enabled()) {
        TString msg(emsG[KEY_RANGE_MSG]);
        msg << KEY_CHARS_NOTE;
        pMessage->SetCaption(msg.Str_ptr());
    } else {
        pMessage->SetCaption(u"");
    }
}

void TEncryptDialog::ScreenToPerm() {
    ENCRYPT_type = pSymmetric->Checked() ? 'S' : pAsymmetricKey->Checked() ? 'A' : 'C';
    // A text hides the two check boxes, so their state must not replace the settings kept for
    // files and folders.
    if (is_text)
        return;
    (is_file ? RANDOM_fname : RANDOM_dir_name) = pRandomFFName->Checked();
    OVER_write = pEraseOriginal->Checked();
}

void TEncryptDialog::pSymmetricClick(TObject* sender) {
    // The handler looks at the sender because it serves more than the secret-key button. Choosing
    // the public-key method restarts the timer, which opens the key list; this happens even while
    // changes are being ignored.
    if (sender == pAsymmetricKey && !Setup->Enabled())
        Setup->SetEnabled(true);
    if (!Ignoring())
        ShowSettings(true);
}

void TEncryptDialog::SetupTimer(TObject*) {
    // Switched off first, so each start of the timer gives one run.
    Setup->SetEnabled(false);
    // A single key is already selected by PermToScreen, so the list opens only when there is a
    // choice to make.
    if (pAsymmetricKey->Checked() && public_keys.Num_ele() >= 2)
        open_combo(pPublicKeyDX);
    TString suffix;
    get_suffix(suffix, from_path);
    // Case is ignored, so "A.ZVE" brings up the balloon just as "a.zve" does.
    if (suffix.Eq(u"zve", match_flag::no_case))
        ShowBalloon(ENCRYPTED_MSG, pFromName);
}

// A cancelled choice leaves the dialog as it was.
void TEncryptDialog::pBrowseClick(TObject*) { (void)Browse(); }

void TEncryptDialog::pBrowseFolderClick(TObject*) {
    // The caption follows only a confirmed choice, so cancelling leaves the shown folder as it
    // was.
    if (choose_folder(to_folder, emsG[SAVE_TO_MSG].Str_ptr(), Handle(), IDLE_time != 0))
        pToFolder->SetCaption(to_folder.Str_ptr());
}

void TEncryptDialog::pEraseOriginalClick(TObject*) {
    // Only the label changes here; the tick reaches OVER_write when ScreenToPerm next runs.
    const bool on = pEraseOriginal->Checked();
    NumPasses->SetVisible(on);
    if (!on)
        return;
    NumPasses->SetCaption(passes_text(ERASE_passes).Str_ptr());
}

void TEncryptDialog::pPasswordChange(TObject*) {
    TString cleaned;
    clean_pw(cleaned, pPassword);
}

void TEncryptDialog::pPasswordKeyDown(TObject*, WORD& key, TShiftState) {
    // pw_hidden is shared with pPasswordKeyUp, so that the release of a key can undo what this
    // press revealed.
    reveal_key_on_ctrl(pPassword, key, pw_hidden);
}

void TEncryptDialog::pPasswordKeyUp(TObject*, WORD&, TShiftState) { mask_key_again(pPassword, pw_hidden); }

void TEncryptDialog::pPasteClick(TObject*) { paste_into_empty(pText); }

#include "app/main/main_form.h"
#include "app/view_edit/view_edit_wait.h"

#include "app/login/login.h"
#include "app/main/handover.h"
#include "app/main/later_steps.h"
#include "app/main/main_globals.h"
#include "app/main/verses.h"
#include "app/self_test/self_test.h"
#include "crypto/pubkey/keypair/inverse_search.h"
#include "forms/base/handler_table.h"
#include "forms/progress/progress_window.h"
#include "forms/strings/message_table_load.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/os/os_helpers.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/last_error.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/window_messages.h"

const char16_t* const LOGIN_BEHIND_TEXT =
    u"Data Zelvane is waiting for your master password: its login is behind another window";

namespace {

const char16_t* const kRecoverText =
    u"Sorry, but this function is not available yet!\n\nWhen its ready, you'll be able to recover,\na lost or "
    u"forgotten:\n   -master password\n   -secret key (for symmetric encryption)\n   -public/private key (for "
    u"asymmetric encryption)";
const char16_t* const kPeopleText =
    u"Sorry, but this function is not available yet!\n\nWhen its ready, you'll be able to keep track\nof all "
    u"your contacts, to send/receive\nsecure emails to/from them.";
const char16_t* const kEmailsText =
    u"Sorry, but this function is not available yet!\n\nWhen its ready, you'll be able to send/receive\nsecure "
    u"emails to/from your contacts.\n\nIn the meantime you can send a secure email\nby encrypting the text of "
    u"your email, using the\npublic key of the receiver, then pasting it\ninto your email.\nThey can decrypt it "
    u"using their private key.";

} // namespace

TZVMainForm::TZVMainForm(TComponent* owner) : TBaseMain(owner) {
    // The seller identity that message texts fill in.
    product_NAME = u"Data Zelvane";
    reseller_NAME = MAKER_NAME;
    reseller_TEL = MAKER_TEL;
    reseller_EMAIL = MAKER_EMAIL;
    reseller_WWW = MAKER_WWW;
    load_verses();
    load_string_table();
    choose_verse(verse_number);
    startup_state = -1;
    login_window = nullptr;
    Application->SetHelpFile(HELP_FILE.Str_ptr() ? HELP_FILE.Str_ptr() : u"");
    sample_key = file_exists(u"Ntru.vkey");
}

TZVMainForm::~TZVMainForm() {
    if (main_forM == this)
        main_forM = nullptr;
    // The hooks of the first show call into this window.
    if (Application && hooks_installed) {
        Application->OnIdle = nullptr;
        Application->OnMessage = nullptr;
    }
}

void TZVMainForm::PublishHandlers() {
    TBaseMain::PublishHandlers();
    static const THandlerRow<TZVMainForm> rows[] = {
        {u"FormShow", &TZVMainForm::FormShow},           {u"FormCloseQuery", &TZVMainForm::FormCloseQuery},
        {u"FormClose", &TZVMainForm::FormClose},         {u"pRandomTimer", &TZVMainForm::pRandomTimer},
        {u"pVersionTimer", &TZVMainForm::pVersionTimer}, {u"pIdleTimer", &TZVMainForm::pIdleTimer},
        {u"AboutClick", &TZVMainForm::AboutClick},       {u"HowToClick", &TZVMainForm::HowToClick},
        {u"BackupClick", &TZVMainForm::BackupClick},
    };
    publish_handlers<TZVMainForm>(*this, rows);
    // The corner clicks belong to the hidden cipher test, a function of its own folder
    // rather than a member of the window.
    Publish(u"FormMouseDown", TMouseEvent([this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                FormMouseDown(*this, s, b, sh, x, y);
            }));
}

void TZVMainForm::Create() {
    TBaseMain::Create();
    pRandom = find_component<TTimer>(this, u"pRandom");
    MainImageList = find_component<TImageList>(this, u"MainImageList");
    EHeading = find_component<TImage>(this, u"EHeading");
    DHeading = find_component<TImage>(this, u"DHeading");
    EFile = find_component<TImage>(this, u"EFile");
    DFile = find_component<TImage>(this, u"DFile");
    EFolder = find_component<TImage>(this, u"EFolder");
    DFolder = find_component<TImage>(this, u"DFolder");
    EText = find_component<TImage>(this, u"EText");
    DText = find_component<TImage>(this, u"DText");
    pVersion = find_component<TTimer>(this, u"pVersion");
    GearBtn = find_component<TImage>(this, u"GearBtn");
    GearImageList = find_component<TImageList>(this, u"GearImageList");
    KeysBtn = find_component<TImage>(this, u"KeysBtn");
    KeysImageList = find_component<TImageList>(this, u"KeysImageList");
    pResults = find_component<TLabel>(this, u"pResults");
    RecoverBtn = find_component<TImage>(this, u"RecoverBtn");
    RecoverImageList = find_component<TImageList>(this, u"RecoverImageList");
    PeopleBtn = find_component<TImage>(this, u"PeopleBtn");
    PeopleImageList = find_component<TImageList>(this, u"PeopleImageList");
    EmailBtn = find_component<TImage>(this, u"EmailBtn");
    EmailImageList = find_component<TImageList>(this, u"EmailImageList");
    About = find_component<TLabel>(this, u"About");
    HowTo = find_component<TLabel>(this, u"HowTo");
    Backup = find_component<TLabel>(this, u"Backup");
    pIdle = find_component<TTimer>(this, u"pIdle");
    // Layouts have no cursor property; the links take the hand here.
    for (TLabel* link : {About, HowTo, Backup})
        if (link)
            link->SetCursor(crHandPoint);
}

void TZVMainForm::queue_close() { post_message(Handle(), WM_CLOSE, 0, 0); }

// ---- buttons

void TZVMainForm::EncryptFileW() { run_encrypt_dialog(this, 'f'); }
void TZVMainForm::DecryptFileW() { run_decrypt_dialog(this, 'f'); }
void TZVMainForm::EncryptFolder() { run_encrypt_dialog(this, 'F'); }
void TZVMainForm::DecryptFolder() { run_decrypt_dialog(this, 'F'); }
void TZVMainForm::EncryptText() { run_encrypt_dialog(this, 'T'); }
void TZVMainForm::DecryptText() { run_decrypt_dialog(this, 'T'); }
void TZVMainForm::Prefs() { run_settings_dialog(this, profile_namE.IsEmpty(), sample_key); }
void TZVMainForm::CreateKeys() { run_key_pair_dialog(this); }
void TZVMainForm::RecoverPw() { info_box(kRecoverText, this); }
void TZVMainForm::EditPeople() { info_box(kPeopleText, this); }
void TZVMainForm::Emails() { info_box(kEmailsText, this); }
bool TZVMainForm::GetPassword() { return run_login(this, ' ', login_window); }

void TZVMainForm::Interface(bool show) {
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c == balloon_label)
            continue;
        if (is_class(c, u"TImage") || is_class(c, u"TLabel") || is_class(c, u"TEdit"))
            c->SetVisible(show);
    }
}

// ---- links and mouse

void TZVMainForm::AboutClick(TObject*) {
    run_about_dialog(this, u"About Data Zelvane", u"2023");
    Interface(true);
}

void TZVMainForm::HowToClick(TObject*) {
    // The desktop's opener reports nothing for a missing page, so look first.
    if (!file_exists(HELP_FILE.Str_ptr())) {
        plat::os::set_last_error(plat::os::ERROR_FILE_NOT_FOUND);
        TString text(u"Cannot open help file: ");
        text << HELP_FILE;
        append_show_last_err(text);
        return;
    }
    open_help_pagE(HELP_FILE);
}

void TZVMainForm::BackupClick(TObject*) { run_backup_link(this); }

// ---- closing

void TZVMainForm::FormCloseQuery(TObject*, bool& canClose) {
    // A decrypted copy is open in another program: the run must end before the window does.
    if (view_edit_waitinG) {
        canClose = false;
        return;
    }
    if (!shutting_dowN && startup_state == 0 && !offer_backup_on_close(this)) {
        canClose = false;
        return;
    }
    if (fi_steP > 0) {
        TString text(u"FindInverse() is 'stuck' at step #");
        text << fi_steP << u" with polynomial:\n   " << fi_polY << u"\nProgram will end.";
        debug_msg(text.Str_ptr(), 1);
    }
    canClose = true;
}

void TZVMainForm::FormClose(TObject*, TCloseAction& action) {
    delete_sort();
    action = caFree;
}

// ---- messages

void TZVMainForm::Dispatch(TMessage& message) {
    if (message.Msg != 0 && message.Msg == RG_DEL_PROGRESS_MSG)
        DeleteProgressMsg(message);
    else if (message.Msg != 0 && message.Msg == RG_SEND_BLOCK)
        ReceiveBlock(message);
    else
        TBaseMain::Dispatch(message);
}

void TZVMainForm::ReceiveBlock(TMessage& message) {
    TString text;
    const char taken =
        take_block(receive_buffer, str_block_leN, message.WParam, static_cast<std::int64_t>(message.LParam), text);
    message.Result = taken == 'R' ? 0 : 1;
    if (taken != 'C')
        return;
    hand_file(text);
    // The sender waits for the answer: the window the file waits for comes forward
    // afterwards, from the loop, where a box saying it could not is free to show.
    after_window_request([this, serial = Serial(), text] {
        if (object_alive(this, serial))
            BringHandedForward(text);
    });
}

void TZVMainForm::BringHandedForward(const TString& name) {
    // At the login the handed file waits for it. Otherwise a file next to open waits for
    // nothing: its decrypt dialog opens at the next tick, over a dialog that runs too, and
    // comes forward itself (decrypt_dialog.cpp).
    if (!login_window && name == file_to_opeN && !start_file_shown && pVersion->Enabled() && !view_edit_waitinG &&
        !shutting_dowN)
        return;
    const HWND front = login_window ? login_window : last_active_popup(Handle());
    if (front == Handle() || behind_box_open)
        return;
    bring_window_forward(
        front,
        [this, serial = Serial(), front, name](bool came) {
            // A file whose dialog opened meanwhile waits for nothing: no box then.
            if (!came && object_alive(this, serial) &&
                (front == login_window || handed_file_waits(name, start_file_shown)))
                TellBehind(BehindText(front));
        },
        HANDED_FORWARD_MS);
}

void TZVMainForm::DeleteProgressMsg(TMessage&) { delete_progress_msg(); }

TString TZVMainForm::BehindText(HWND window) const {
    TString text;
    if (window && window == login_window) {
        text = LOGIN_BEHIND_TEXT;
    } else {
        text = u"Data Zelvane is already started: its window \"";
        if (auto* form = dynamic_cast<TForm*>(find_handle(window)))
            text << form->Caption().c_str();
        text << u"\" is behind another window";
    }
    // What was handed over waits for that window: the user is told what will open. Behind the
    // login the pending file waits too; behind a dialog it is the one being opened.
    std::vector<TString> waiting;
    if (file_to_opeN.IsAny() && ((window && window == login_window) || !start_file_shown))
        waiting.push_back(file_to_opeN);
    for (const TString& name : handed_files())
        waiting.push_back(name);
    if (waiting.empty())
        return text;
    text << (waiting.size() == 1 ? u"\n\nThis file opens once you are done with that window:"
                                 : u"\n\nThese files open once you are done with that window:");
    for (const TString& name : waiting)
        text << u"\n   " << name;
    return text;
}

void TZVMainForm::TellBehind(const TString& text) {
    // One such box at a time: a hand-over while it is open waits with the others, and the
    // box in front takes no key meant for the login.
    if (behind_box_open)
        return;
    behind_box_open = true;
    const std::uint64_t serial = Serial();
    info_box(text.Str_ptr(), nullptr);
    if (object_alive(this, serial))
        behind_box_open = false;
}

void TZVMainForm::MoveToTop(HWND window) {
    if (bring_window_to_top(window) && set_foreground_window(window))
        return;
    TellBehind(BehindText(window));
}

bool TZVMainForm::ToldNotForward(HWND front) {
    // Told from the loop once the other copy has its answer, which it waits for.
    after_window_request([this, serial = Serial(), front] {
        if (object_alive(this, serial))
            TellBehind(BehindText(front));
    });
    return true;
}

// The wizard's window: its construction, first show, agreement page and Reject.

#include "setup/wizard/setup_form.h"

#include "forms/base/handler_table.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/os/os_helpers.h"
#include "foundation/text/number_text.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/clock.h"
#include "platform/os/user_dirs.h"
#include "platform/vcl/tfont.h"
#include "records/settings/perm_vars.h"
#include "records/settings/version_probe.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/package_entries.h"
#include "setup/copy/setup_manifest.h"
#include "setup/wizard/items.h"
#include "setup/wizard/setup_texts.h"

// The constructor sets this and the destructor clears it, so it names the form constructed last
// while that form lives.
TpSetupForm* pSetupForm = nullptr;

// With no form alive the answer is true, so a copy run without a window is not taken for a
// cancelled one.
bool install_progress(int32_t bytes) { return pSetupForm ? pSetupForm->show_progress(bytes) : true; }

// The host is probed here because Create and ShowAgreement both read is_linuX.
TpSetupForm::TpSetupForm(TComponent* owner) : TBaseForm(owner) {
    pSetupForm = this;
    win_version(run_.host_name, nullptr);
    is_linuX = run_.host_name.Eq(u"LX", 0);
}

// Each global is cleared only while it still refers to this form, so destroying an older form does
// not take the globals away from a newer one. Left set, they would point to a destroyed window or
// canvas.
TpSetupForm::~TpSetupForm() {
    if (pSetupForm == this)
        pSetupForm = nullptr;
    if (global_DCP == Canvas())
        global_DCP = nullptr;
    if (main_forM == this) {
        main_forM = nullptr;
        main_wiN = nullptr;
    }
}

// The base's handlers are published first, then the click handlers this class adds, under the
// names the layout uses to bind them.
void TpSetupForm::PublishHandlers() {
    TBaseForm::PublishHandlers();
    static const THandlerRow<TpSetupForm> rows[] = {
        {u"pAcceptClick", &TpSetupForm::pAcceptClick},
        {u"pRejectClick", &TpSetupForm::pRejectClick},
        {u"pBrowseInstallClick", &TpSetupForm::pBrowseInstallClick},
        {u"pBrowseRestoreClick", &TpSetupForm::pBrowseRestoreClick},
        {u"pDontRestoreClick", &TpSetupForm::pDontRestoreClick},
    };
    publish_handlers<TpSetupForm>(*this, rows);
}

// The base's Create runs before the lookups, which find each control by its layout name; a control
// renamed in the layout must be renamed here too.
void TpSetupForm::Create() {
    TBaseForm::Create();
    pVersionMsg = find_component<TLabel>(this, u"pVersionMsg");
    Label2 = find_component<TLabel>(this, u"Label2");
    pVersion = find_component<TLabel>(this, u"pVersion");
    pLicense = find_component<TMemo>(this, u"pLicense");
    pAccept = find_component<TButton>(this, u"pAccept");
    pReject = find_component<TButton>(this, u"pReject");
    pDiskName = find_component<TLabel>(this, u"pDiskName");
    pMessage = find_component<TLabel>(this, u"pMessage");
    pProgressBar = find_component<TProgressBar>(this, u"pProgressBar");
    InstallHeading = find_component<TLabel>(this, u"InstallHeading");
    pInstallFolder = find_component<TEdit>(this, u"pInstallFolder");
    pBrowseInstall = find_component<TButton>(this, u"pBrowseInstall");
    RestoreHeading = find_component<TLabel>(this, u"RestoreHeading");
    pRestoreFolder = find_component<TEdit>(this, u"pRestoreFolder");
    pRestoreDX = find_component<TComboBox>(this, u"pRestoreDX");
    pBrowseRestore = find_component<TButton>(this, u"pBrowseRestore");
    pDontRestore = find_component<TButton>(this, u"pDontRestore");
    Image1 = find_component<TImage>(this, u"Image1");
    pNotice = find_component<TLabel>(this, u"pNotice");
    pPopup = find_component<TPopupMenu>(this, u"pPopup");
    pExit = find_component<TMenuItem>(this, u"pExit");
    main_forM = this;
    main_wiN = Handle();
    // A tool window cannot be resized on most desktops here; the user may need more room.
    if (is_linuX)
        SetBorderStyle(bsSizeToolWin);
}

// The button's caption is the only record of which page is open. If its wording changes in one
// place only, pAcceptClick takes the agreement page for the folder page and starts the install.
bool TpSetupForm::on_agreement_page() const { return pAccept->Caption() == u"Accept"; }

void TpSetupForm::CloseWizard() { Close(); }

namespace {

// "New Software: Data Zelvane  V 1.05": 3 decimals, " Beta" below 1.0, one trailing '0'
// dropped.
TString heading_text(bool linux_host, char disk_type, float version) {
    TString heading;
    if (!linux_host)
        heading << u"Setup ";
    heading << (disk_type == 'U' ? u"Software Update:" : u"New Software:") << u" " << window_titlE << u"  V ";
    // DECIMALS is a global, set before the number is turned into text, and it is still 3 after the
    // return.
    DECIMALS = 3;
    TString number;
    number << static_cast<double>(version);
    is_beta(number);
    heading << number;
    // Only one zero goes: 1.05 is written as 1.050 and shown as 1.05, while 1.5 becomes 1.50. A
    // heading that ends in " Beta" has no zero at its end and stays whole.
    const int n = heading.Length();
    if (n > 0 && heading.Str_ptr()[n - 1] == u'0')
        heading.Truncate(n - 1);
    return heading;
}

} // namespace

// The window handle and the canvas are set before anything else because the first box may open a
// few lines below. After that the show goes one of two ways: the uninstall runs to its end and the
// form closes, or the agreement page opens.
void TpSetupForm::FormShow(TObject*) {
    main_wiN = Handle();
    // Every box of the installer and the uninstaller measures its texts on this canvas.
    global_DCP = Canvas();
    // Only a one-folder package is questioned about its place; any answer but Yes closes the
    // wizard with run_.completed still false.
    if (NUM_disks == 0 && !runs_in_temp()) {
        TString text(u"Files have been expanded into folder:\n     ");
        text << package_folder() << u"\ninstead of a temporary folder\n\n       Try to continue?";
        if (msg_box(text.Str_ptr(), u"Package Error:", mb::YESNO) != mb::IDYES) {
            CloseWizard();
            return;
        }
    }
    // append_native adds to what is there, so the path is emptied first. The message about damaged
    // files names the package from it and leaves the name out when it is empty.
    SFXPath = u"";
    append_native(SFXPath, plat::os::env_text("sfxname"));
    pDiskName->SetCaption(u"");
    pMessage->SetCaption(u"");
    if (uninstalL) {
        pVersionMsg->SetCaption(u"Uninstall Software");
        // The uninstaller's exit code tells a declined or failed removal from a done one.
        run_.completed = Uninstall(run_, this);
        CloseWizard();
        return;
    }
    ShowAgreement();
}

// The package's version is read from its main program in the package folder and kept in the run,
// where the later steps find it as well as the heading.
void TpSetupForm::ShowAgreement() {
    SetVisible(true);
    TString program = package_folder();
    program << secure_exE[0];
    run_.package_version = version_num(program.Str_ptr());
    pVersionMsg->SetCaption(heading_text(is_linuX, SU_DISK_type, run_.package_version).Str_ptr());
    TString setup_version;
    append_native(setup_version, SETUP_version);
    pVersion->SetCaption(setup_version.Str_ptr());
    plat::os::TLocalTime today;
    (void)plat::os::local_time(plat::os::now(), today); // only the notice's year; the clock is always there
    TString notice(pNotice->Caption().c_str());
    TString year;
    year << today.year;
    notice.Replace(u"*YEAR", year.Str_ptr());
    pNotice->SetCaption(notice.Str_ptr());
    pLicense->SetCaption(AGREEMENT_TEXT);
    // The agreement starts at its top because pAcceptClick judges by the scroll position whether
    // it has been read.
    pLicense->SetScrollPos(0);
    SetActiveControl(pLicense);
}

// The position is compared in lines, with three lines of slack. With 100 lines, a height of 200
// and a font height of 16, 12 lines are visible and position 85 counts as the end. A text that
// fits the memo gives a negative limit and passes unscrolled.
bool TpSetupForm::ScrollerAtEnd() {
    const int font_height = pLicense->Font()->Height();
    // This guards the division below; the false answer also keeps the user on the agreement page.
    if (font_height <= 0) {
        debug_msg(u"Set pLicense font height > 0", 1);
        return false;
    }
    const int lines = pLicense->LineCount();
    const int visible = pLicense->Height() / font_height;
    return lines - 3 - visible <= pLicense->ScrollPos();
}

// One button serves both pages: on the folder page it starts the install, on the agreement page it
// turns the page once the text has been scrolled to its end.
void TpSetupForm::pAcceptClick(TObject*) {
    if (!on_agreement_page()) {
        Install();
        return;
    }
    if (!ScrollerAtEnd()) {
        info_box(u"Please read the license agreement by scrolling down\nto the bottom then click on ACCEPT or REJECT.",
                 this);
        return;
    }
    // The page is turned and its first restore choice made before the change handlers are
    // attached, so that this filling does not count as a change by the user.
    TurnPage();
    ChooseRestore();
    // The backups offered follow the install folder, which must never be its own backup; a
    // backup the user picks from the list is theirs, and stays.
    pInstallFolder->OnChange = [this](TObject*) { OfferRestore(); };
    // OfferRestore fills the same list again later, when this handler is attached; offering_ tells
    // the page's own changes from the user's.
    pRestoreDX->OnChange = [this](TObject*) {
        if (!offering_)
            restore_by_user_ = true;
    };
}

// Before the copy disk_number is 0 and the form simply closes. Afterwards the form stays open and
// only the flag is raised, which the running copy has to notice; it is set before the box opens,
// so it already holds while the box waits for an answer.
void TpSetupForm::pRejectClick(TObject*) {
    if (run_.disk_number < 1) {
        CloseWizard();
        return;
    }
    run_.cancel_flag = true;
    msg_box(SU_DISK_type == 'U' ? u"Software update cancelled!" : u"Software installation cancelled!", u"Setup Error:",
            mb::OK | mb::ICONINFORMATION);
    pMessage->SetCaption(u"");
    beep(mb::ICONINFORMATION);
}

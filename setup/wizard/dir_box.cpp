/*
 * Asks the user for an install folder and keeps the dialog open until the path passes the checks.
 * FormShow puts the current folder into the edit field, and Browse changes only that field. OK
 * copies the field back into the folder and tests it with install_folder_error, closing with mrOk
 * when no error text comes back. Create must run before these handlers, since they use the
 * controls it looks up.
 */
#include "setup/wizard/dir_box.h"

#include "forms/base/handler_table.h"
#include "forms/dialogs/file_dialogs.h"
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_handle.h"
#include "platform/os/volumes.h"

namespace {

constexpr char16_t READ_ONLY_TEXT[] = u"You should not install in this folder because it\n"
                                      u"is read-only and so files in it cannot be updated.";
constexpr char16_t NETWORK_TEXT[] = u"Don't install to a network folder";
constexpr char16_t FORM_TEXT[] = u"Folder name must be a full path, starting with /";

bool on_network_volume(const std::string& path) {
    // A path whose volume cannot be determined counts as not being on the network, so it is not
    // refused here.
    const std::optional<plat::os::TVolume> volume = plat::os::volume_of_path(path);
    return volume && volume->drive_type == plat::os::DRIVE_REMOTE;
}

} // namespace

// A folder that is there but may not be read is no place to install into: it is held open for
// reading, as its listing would be.
bool dir_exists(const char* path) {
    if (!path || !path[0] || !plat::os::is_folder(path))
        return false;
    plat::os::TFolderHandle held;
    return bool(held.open(path));
}

const char16_t* install_folder_error(const TString& folder) {
    const std::string path = native_path(folder);
    // The form is tested first, so the volume lookup gets only absolute paths. "opt/lx" fails on
    // its first character, "/" and "//" because nothing but slashes is found; "/opt/lx" passes.
    if (path.empty() || path[0] != '/' || path.find_first_not_of('/') == std::string::npos)
        return FORM_TEXT;
    if (on_network_volume(path))
        return NETWORK_TEXT;
    // Its files belong to the system and cannot be updated by an ordinary user.
    if (folder.Contains(u"Program Files", 1))
        return READ_ONLY_TEXT;
    return nullptr;
}

TpDirBox::TpDirBox(TComponent* owner, TString& caller_folder) : TBaseForm(owner), folder(caller_folder) {}

void TpDirBox::PublishHandlers() {
    TBaseForm::PublishHandlers();
    static const THandlerRow<TpDirBox> rows[] = {
        {u"pOKClick", &TpDirBox::pOKClick},
        {u"pBrowseClick", &TpDirBox::pBrowseClick},
    };
    publish_handlers<TpDirBox>(*this, rows);
}

void TpDirBox::Create() {
    TBaseForm::Create();
    Label1 = find_component<TLabel>(this, u"Label1");
    Label2 = find_component<TLabel>(this, u"Label2");
    pDirectory = find_component<TEdit>(this, u"pDirectory");
    pConvertMsg = find_component<TLabel>(this, u"pConvertMsg");
    pOK = find_component<TButton>(this, u"pOK");
    pCancel = find_component<TButton>(this, u"pCancel");
    pBrowse = find_component<TButton>(this, u"pBrowse");
}

void TpDirBox::FormShow(TObject*) {
    pDirectory->SetCaption(folder.Str_ptr() ? folder.Str_ptr() : u"");
    // Nothing would be converted in a folder that is not there.
    if (!dir_exists(native_path(folder).c_str()))
        pConvertMsg->SetVisible(false);
}

void TpDirBox::pOKClick(TObject*) {
    // Stored before the test, so a refused path stays in the folder too; only mrOk tells that it
    // was accepted.
    folder = pDirectory->Caption().c_str();
    const char16_t* error = install_folder_error(folder);
    if (!error) {
        SetModalResult(mrOk);
        return;
    }
    // The conversion notice doubles as the error line. FormShow may have hidden it, so it is made
    // visible again.
    pConvertMsg->SetCaption(error);
    pConvertMsg->Font()->SetColor(clRed);
    pConvertMsg->SetVisible(true);
    beep(0);
}

void TpDirBox::pBrowseClick(TObject*) {
    TString chosen;
    if (choose_folder(chosen, this, u"Select a folder to install to:", 0))
        pDirectory->SetCaption(chosen.Str_ptr());
}

#include "setup/wizard/items.h"

#include "setup/shortcuts/shortcuts.h"
#include "setup/uninstall/uninstall.h"
#include "setup/wizard/setup_form.h"

namespace {

TShortcutFields shortcut_fields(const TpSetupForm& form) {
    TShortcutFields f;
    f.install_folder = form.install_folder;
    f.uninstaller_path = form.uninstaller_path;
    f.start_program = form.start_program;
    f.start_folder = form.start_folder;
    f.server_data_folder = form.server_data_folder;
    f.data_folder = form.data_folder;
    return f;
}

} // namespace

bool FindItems(TpSetupForm& form) { return FindItems(form.install_folder); }

bool CreateItems(TpSetupForm& form) {
    TShortcutFields f = shortcut_fields(form);
    const bool made = CreateItems(f, [&form](const TString& text) { form.pMessage->SetCaption(text.Str_ptr()); });
    form.start_program = f.start_program;
    form.start_folder = f.start_folder;
    return made;
}

void Uninstall(TpSetupForm& form) {
    TUninstallFields f;
    f.install_folder = form.install_folder;
    f.host_name = form.host_name;
    f.owner = &form;
    Uninstall(f);
    form.install_folder = f.install_folder;
}

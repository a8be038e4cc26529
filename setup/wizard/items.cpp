/*
 * Carries the wizard's run to the shortcut and uninstall calls and back. Creating entries and
 * uninstalling work on a separate set of fields, so a change reaches the run only where it is
 * copied back afterwards.
 */
#include "setup/wizard/items.h"

#include "setup/shortcuts/shortcuts.h"
#include "setup/uninstall/uninstall.h"
#include "setup/wizard/setup_run.h"

namespace {

TShortcutFields shortcut_fields(const TSetupRun& run) {
    TShortcutFields f;
    f.install_folder = run.install_folder;
    f.uninstaller_path = run.uninstaller_path;
    f.start_program = run.start_program;
    f.start_folder = run.start_folder;
    f.server_data_folder = run.server_data_folder;
    f.data_folder = run.data_folder;
    return f;
}

} // namespace

bool FindItems(TSetupRun& run) { return FindItems(run.install_folder); }

bool CreateItems(TSetupRun& run, const std::function<void(const TString&)>& status) {
    TShortcutFields f = shortcut_fields(run);
    const bool made = CreateItems(f, status);
    // Copied back even when `made` is false. on_desktop is purely a result: shortcut_fields does
    // not fill it.
    run.start_program = f.start_program;
    run.start_folder = f.start_folder;
    run.on_desktop = f.on_desktop;
    return made;
}

bool Uninstall(TSetupRun& run, TForm* owner) {
    TUninstallFields f;
    f.install_folder = run.install_folder;
    f.host_name = run.host_name;
    f.owner = owner;
    const bool done = Uninstall(f);
    run.install_folder = f.install_folder;
    return done;
}

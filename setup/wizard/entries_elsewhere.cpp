#include "setup/wizard/entries_elsewhere.h"

#include <filesystem>
#include <string>

#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "setup/common/setup_globals.h"
#include "setup/shortcuts/shortcuts.h"

namespace {

bool holds_program(const TString& folder) {
    TString program(folder);
    program << u'/' << secure_exE[0];
    return file_exists(program.Str_ptr());
}

// One folder however it is spelt: by the file system when both exist, else by their
// paths with the dots and doubled '/' taken out.
bool same_folder(const TString& a, const TString& b) {
    const std::string x = native_path(a);
    const std::string y = native_path(b);
    if (plat::os::path_exists(x) && plat::os::path_exists(y))
        return plat::os::same_file(x, y);
    auto normal = [](const std::string& p) {
        std::string n = std::filesystem::path(p).lexically_normal().string();
        while (n.size() > 1 && n.back() == '/')
            n.pop_back();
        return n;
    };
    return normal(x) == normal(y);
}

} // namespace

TString installation_elsewhere(const TSetupRun& run) {
    TString found;
    if (!FindItems(found) || found.IsEmpty() || !holds_program(found) || same_folder(found, run.install_folder))
        return {};
    return found;
}

bool entries_may_move(const TSetupRun& run, const TString& elsewhere) {
    TString desktop, old_group, new_group;
    // Without a known home no entries were found either; the question then names the menu.
    (void)GetShortcutLocation(desktop, old_group, elsewhere);
    (void)GetShortcutLocation(desktop, new_group, run.install_folder);
    // The menu entries go by the install folder's name: another name makes a menu group of
    // its own, and the other installation keeps its group.
    const bool same_group = old_group.Eq(new_group, 0);
    const bool on_desktop = desktop_exists(desktop);
    const bool entries = same_group || on_desktop;
    // Lines short enough for the box, which wraps longer ones where it likes.
    TString text(item_nameS[0]);
    text << u" is already installed in:\n   " << elsewhere << u"\n";
    if (entries)
        text << u"Its entries " << (same_group ? u"in the menu" : u"") << (same_group && on_desktop ? u" and " : u"")
             << (on_desktop ? u"on the desktop" : u"")
             << u",\nto start and to uninstall it, and the opening of\nencrypted files (.zve) start that installation.";
    else
        text << u"The opening of encrypted files (.zve) starts\nthat installation.";
    text << u"\n\nInstalling into:\n   " << run.install_folder << u"\n";
    if (run.restore_folder.IsAny())
        text << u"with the backup from:\n   " << run.restore_folder << u"\n";
    text << u"moves " << (entries ? u"them" : u"it") << u" to the new installation";
    if (same_group)
        text << u". The one in\n   " << elsewhere << u"\nstays as it is, with its keys, but without them.";
    else
        text << u", which gets\nmenu entries of its own. The one in\n   " << elsewhere
             << u"\nstays as it is, with its keys and menu entries.";
    text << u"\n\nInstall there and move " << (entries ? u"the entries" : u"the opening of .zve files")
         << u"?\nClick 'No' to choose another folder.";
    return msg_box(text.Str_ptr(), u"Installed Elsewhere:", mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2) == mb::IDYES;
}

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
    TString desktop, group;
    // Without a known home no entries were found either; the question then names the menu.
    (void)GetShortcutLocation(desktop, group, elsewhere);
    // Each installation has a menu group of its own: only the desktop's entries and the
    // opening of encrypted files move.
    const bool entries = desktop_exists(desktop);
    // Lines short enough for the box, which wraps longer ones where it likes.
    TString text(item_nameS[0]);
    text << u" is already installed in:\n   " << elsewhere << u"\n";
    if (entries)
        text << u"Its entries on the desktop,\nto start and to uninstall it, and the opening of\nencrypted files "
                u"(.zve) start that installation.";
    else
        text << u"The opening of encrypted files (.zve) starts\nthat installation.";
    text << u"\n\nInstalling into:\n   " << run.install_folder << u"\n";
    if (run.restore_folder.IsAny())
        text << u"with the backup from:\n   " << run.restore_folder << u"\n";
    text << u"moves " << (entries ? u"them" : u"it") << u" to the new installation, which gets\nmenu entries of its "
         << u"own. The one in\n   " << elsewhere << u"\nstays as it is, with its keys and menu entries.";
    text << u"\n\nInstall there and move " << (entries ? u"the entries" : u"the opening of .zve files")
         << u"?\nClick 'No' to choose another folder.";
    return msg_box(text.Str_ptr(), u"Installed Elsewhere:", mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2) == mb::IDYES;
}

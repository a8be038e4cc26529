// The install folder as the user gives it on the folder page: typed into its field, an
// installation elsewhere that the desktop's entries start (asked about before they move),
// and an update's change to the folder with the previous version.

#include <gtest/gtest.h>

#include "foundation/files/native_path.h"
#include "setup/shortcuts/desktop_shortcut.h"
#include "setup/shortcuts/shortcuts.h"
#include "tests/setup/wizard_fixture.h"

namespace {

class WizardFolderTest : public WizardTest {
protected:
    // An installation in the proposed folder with its entries, as an earlier install left it.
    void earlier_installation() {
        fs::create_directories(install_path());
        make_program(installed("zelvane"), "#!/bin/sh\necho earlier\n");
        TFields f;
        make_settings(installed("Zelvane.phf"), f);
        TShortcutFields entries;
        entries.install_folder = widen(install_path().string()).c_str();
        entries.uninstaller_path = widen(installed("uninstall")).c_str();
        ASSERT_TRUE(CreateItems(entries, {}));
    }
    // The folder page with the field holding `typed`, then Install.
    void install_typed(const std::string& typed) {
        show_form();
        accept_agreement();
        control<TEdit>(u"pInstallFolder")->SetText(widen(typed).c_str());
        control<TButton>(u"pAccept")->Click();
    }
    void click_install() { control<TButton>(u"pAccept")->Click(); }
    // The program the desktop's "Data Zelvane" entry starts.
    std::string entry_target() const {
        TString target;
        (void)shortcut_target(TString(widen((desktop_path() / "Data-Zelvane.desktop").string()).c_str()), target);
        return native_path(target);
    }
    void next_form() {
        destroy_object(form_);
        form_ = nullptr;
    }
};

TEST_F(WizardFolderTest, TheTypedFolderIsTheOneInstalledInto) {
    struct TCase {
        const char* typed;
        std::string installed_in; // "": nothing installed, the page stays
    };
    usual_package();
    const TCase cases[] = {
        {"~/Apps/Typed", (home_ / "Apps/Typed").string()},
        {"  ", ""},
        {"Apps/Relative", ""},
        {"", ""},
    };
    const std::string absolute = "  " + (home_ / "Apps/Other/").string() + " ";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        install_typed(c.typed);
        if (c.installed_in.empty()) {
            const auto t = texts();
            ASSERT_EQ(t.size(), 1u);
            EXPECT_EQ(t[0], u"Please type the whole path of the folder to install to,\nstarting with / (or with ~/ "
                            u"for your home folder):\n   " +
                                widen(c.typed));
            EXPECT_FALSE(wizard_closed());
            EXPECT_FALSE(fs::exists(home_ / "Apps/Relative"));
            EXPECT_FALSE(fs::exists(install_path()));
        } else {
            EXPECT_TRUE(fs::exists(c.installed_in + "/zelvane"));
            EXPECT_EQ(entry_target(), c.installed_in + "/zelvane");
            EXPECT_TRUE(form_->Completed());
            (void)texts(); // the closing box
        }
        next_form();
    }
    // A whole path, blanks around it and a trailing '/' aside; the entries of the first
    // installation move to it once the user says so.
    ui_->answers = {mb::IDYES};
    install_typed(absolute);
    EXPECT_EQ(ui_->boxes.at(0).title, u"Installed Elsewhere:");
    EXPECT_TRUE(fs::exists(home_ / "Apps/Other/zelvane"));
    EXPECT_EQ(str(control<TEdit>(u"pInstallFolder")->Text().c_str()), widen((home_ / "Apps/Other").string()));
}

// An install into another folder than the one the entries start asks first, naming both;
// No, the default, changes nothing and leaves the page open; Yes moves the entries. The
// menu entries move only when the new folder has the same name; otherwise the other
// installation keeps its menu group, and the question says so.
TEST_F(WizardFolderTest, AnInstallElsewhereAsksBeforeTheEntriesMove) {
    struct TCase {
        const char* name;
        const char* folder; // below the home folder
        bool desktop;
        const char* restore; // below the home folder; null: none
        std::u16string says; // between the two folders' last mention and the end
    };
    const std::u16string old_folder = widen(install_path().string());
    const TCase cases[] = {
        {"the same name, with a desktop", "Apps/Zelvane", true, nullptr,
         u"Its entries on the desktop,\nto start and to uninstall it, and the opening of\nencrypted files (.zve) "
         u"start that installation.\n\nInstalling into:\n   " +
             widen((home_ / "Apps/Zelvane").string()) +
             u"\nmoves them to the new installation, which gets\nmenu entries of its own. The one in\n   " +
             old_folder +
             u"\nstays as it is, with its keys and menu entries.\n\nInstall there and move the entries?\nClick "
             u"'No' to choose another folder."},
        {"another name, no desktop, a restore", "Apps/Crypt", false, "Backup",
         u"The opening of encrypted files (.zve) starts\nthat installation.\n\nInstalling into:\n   " +
             widen((home_ / "Apps/Crypt").string()) + u"\nwith the backup from:\n   " +
             widen((home_ / "Backup").string()) +
             u"\nmoves it to the new installation, which gets\nmenu entries of its own. The one in\n   " + old_folder +
             u"\nstays as it is, with its keys and menu entries.\n\nInstall there and move the opening of .zve "
             u"files?\nClick 'No' to choose another folder."},
    };
    usual_package();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(desktop_path());
        if (c.desktop)
            fs::create_directories(desktop_path());
        earlier_installation();
        const std::string folder = (home_ / c.folder).string();
        show_form();
        accept_agreement();
        // The page proposes the folder the entries start.
        EXPECT_EQ(str(control<TEdit>(u"pInstallFolder")->Text().c_str()), old_folder);
        if (c.restore) {
            fs::create_directories(home_ / c.restore);
            make_settings((home_ / c.restore / "Profile.phf").string(), {});
            picks_ = {(home_ / c.restore).string()};
            control<TButton>(u"pBrowseRestore")->Click();
        }
        control<TEdit>(u"pInstallFolder")->SetText(widen(folder).c_str());
        ui_->answers = {mb::IDNO};
        click_install();
        ASSERT_EQ(ui_->boxes.size(), 1u);
        const TShownBox box = ui_->boxes[0];
        EXPECT_EQ(box.title, u"Installed Elsewhere:");
        EXPECT_EQ(box.type & mb::DEFBUTTON2, mb::DEFBUTTON2);
        EXPECT_EQ(box.text, u"Data Zelvane is already installed in:\n   " + old_folder + u"\n" + c.says);
        (void)texts();
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_EQ(entry_target(), c.desktop ? installed("zelvane") : "");
        EXPECT_FALSE(wizard_closed());
        EXPECT_EQ(control<TLabel>(u"pMessage")->Caption(),
                  u"Nothing was changed. Choose a folder, then click Install.");
        // Yes: the new installation gets the entries, the other one stays as it was.
        ui_->answers = {mb::IDYES};
        click_install();
        EXPECT_EQ(texts().at(0), box.text);
        EXPECT_TRUE(form_->Completed());
        EXPECT_TRUE(fs::exists(folder + "/zelvane"));
        if (c.desktop) {
            EXPECT_EQ(entry_target(), folder + "/zelvane");
        }
        EXPECT_EQ(read_all(installed("zelvane")), "#!/bin/sh\necho earlier\n");
        // Each keeps a menu group of its own, even under one folder name.
        const std::string group = (data_ / "applications" / fs::path(c.folder).filename()).string();
        const std::string own = group + (fs::path(c.folder).filename() == "Zelvane" ? "-2" : "");
        EXPECT_EQ(entry_value(data_ / "applications/Zelvane/Data-Zelvane.desktop", "Exec"),
                  "\"" + installed("zelvane") + "\"");
        EXPECT_EQ(entry_value(own + "/Data-Zelvane.desktop", "Exec"), "\"" + folder + "/zelvane\"");
        next_form();
        fs::remove_all(folder);
        fs::remove_all(data_ / "applications");
    }
}

// An update into a folder without the program: No opens the picker where the entries say the
// previous version is, and the install then goes there without another question.
TEST_F(WizardFolderTest, NoPreviousVersionsNoChangesToTheFolderWithIt) {
    SU_DISK_type = 'U';
    usual_package();
    earlier_installation();
    const std::string other = (home_ / "Other").string();
    ui_->answers = {mb::IDNO};
    picks_ = {install_path().string()};
    install_typed(other);
    auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].rfind(u"The folder that you are installing this update to,", 0), 0u);
    EXPECT_EQ(picked_titles_, std::vector<std::u16string>{u"Select the folder with your previous version:"});
    EXPECT_EQ(picked_from_, std::vector<std::u16string>{widen(install_path().string())});
    EXPECT_EQ(str(control<TEdit>(u"pInstallFolder")->Text().c_str()), widen(install_path().string()));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(read_all(installed("zelvane")), "#!/bin/sh\necho earlier\n");
    click_install();
    for (const auto& box : ui_->boxes)
        EXPECT_NE(box.title, u"No Previous Version:");
    EXPECT_TRUE(form_->Completed());
    EXPECT_EQ(read_all(installed("zelvane")), "#!/bin/sh\necho zelvane\n");
    EXPECT_FALSE(fs::exists(other));
}

} // namespace

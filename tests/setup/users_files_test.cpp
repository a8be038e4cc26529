// The user's own files in every folder an install, a restore or an uninstall works in: the
// install folder, its help folder and OldVersion. Each survives byte for byte, in its place
// or moved aside where a restore brings a file of the same name, and is named to the user;
// the key pair the program's first start named stays, and no other is made.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "records/program/sample_pair.h"
#include "setup/common/setup_globals.h"
#include "setup/uninstall/uninstall.h"
#include "tests/setup/wizard_fixture.h"

namespace {

// Where a file of the user's starts, and where it must be afterwards.
struct TUserFile {
    const char* at;
    const char* ends_at = nullptr; // null: where it was
};

enum class TAction { uninstall, restore, update };

// The install folder ($I) in a text.
std::u16string with_folder(std::u16string text, const std::u16string& folder) {
    for (size_t p = text.find(u"$I"); p != std::u16string::npos; p = text.find(u"$I", p + folder.size()))
        text.replace(p, 2, folder);
    return text;
}

class UsersFilesTest : public WizardTest {
protected:
    void TearDown() override {
        uninstalL = false;
        WizardTest::TearDown();
    }
    // The package: installer, program, settings and the help page this build's help holds.
    void package() {
        add_entry("setup", "#!/bin/sh\nexit 0\n", true);
        add_entry("zelvane", "#!/bin/sh\necho zelvane\n", true);
        add_settings(1.05f);
        fs::create_directories(pkg_ / "Help");
        write_bytes((pkg_ / "Help" / "contents.htm").string(), "<html>help</html>");
        add_manifest("Help", COPY_UNCHECKED);
    }
    // A new installation, then its first start, which gives the sample pair the user's name.
    void used_installation() {
        install();
        ASSERT_TRUE(only_closing_boxes());
        destroy_object(form_);
        form_ = nullptr;
        fs::rename(installed(to_utf8(SAMPLE_BKEY)), installed("Ada-Tester-1.bkey"));
        fs::rename(installed(to_utf8(SAMPLE_VKEY)), installed("Ada-Tester-1_vkey.zve"));
        // An earlier update's copy of the data.
        fs::create_directories(install_path() / "OldVersion");
        write_bytes(installed("OldVersion/Profile.phf"), "an earlier profile");
    }
    ::testing::AssertionResult only_closing_boxes() {
        for (const auto& box : ui_->boxes)
            if (box.title != u"Setup has completed successfully.")
                return ::testing::AssertionFailure() << to_utf8(box.title) << ": " << to_utf8(box.text);
        ui_->boxes.clear();
        return ::testing::AssertionSuccess();
    }
    std::map<std::string, std::string> key_files() {
        std::map<std::string, std::string> keys;
        for (const auto& e : fs::directory_iterator(install_path())) {
            const std::string name = e.path().filename().string();
            if (name.find(".bkey") != std::string::npos || name.find(".vkey") != std::string::npos ||
                name.find("_vkey.zve") != std::string::npos)
                keys[name] = read_all(e.path().string());
        }
        return keys;
    }
    void uninstall() {
        arg_data_foldeR = u"";
        fs::current_path(install_path());
        uninstalL = true;
        ui_->answers = {mb::IDYES, mb::IDYES, mb::IDYES};
        TUninstallFields f;
        f.host_name = u"LX";
        Uninstall(f);
        uninstalL = false;
        fs::current_path(dir_);
    }
    void restore() {
        const fs::path backup = home_ / "backup";
        fs::create_directories(backup);
        write_bytes((backup / "Profile.phf").string(), "the backup's profile");
        write_bytes((backup / "Ada-Tester-1.bkey").string(), "the backup's key");
        write_bytes((backup / "letter.txt").string(), "the backup's letter");
        show_form();
        accept_agreement();
        control<TEdit>(u"pRestoreFolder")->SetText(widen(backup.string()));
        control<TButton>(u"pAccept")->Click();
        EXPECT_EQ(read_all(installed("Ada-Tester-1.bkey")), "the backup's key");
    }
};

TEST_F(UsersFilesTest, TheUsersFilesSurviveInEveryFolderTouched) {
    struct TCase {
        const char* name;
        TAction action;
        std::vector<TUserFile> files;
        const char16_t* told; // the box that names them; null: none
        bool letter_restored = false;
    };
    const TCase cases[] = {
        {"uninstall",
         TAction::uninstall,
         {{"mine.zve"}, {"notes.pdf"}, {"Help/mynotes.txt"}, {"Help/pictures/a.jpg"}, {"OldVersion/photo2.jpg"}},
         u"Files:\n   $I/\n      mine.zve\n      notes.pdf\n   $I/Help/\n      mynotes.txt\n      pictures/\n   "
         u"$I/OldVersion/\n      photo2.jpg\nmay contain data so they will not be deleted\n\n      Continue "
         u"uninstalling?"},
        {"uninstall, files in the help folder only",
         TAction::uninstall,
         {{"Help/mynotes.txt"}},
         u"File: $I/Help/mynotes.txt\nmay contain data so it will not be deleted\n\n      Continue uninstalling?"},
        {"restore",
         TAction::restore,
         {{"mine.zve"},
          {"notes.pdf"},
          {"letter.txt", "OldVersion/letter.txt"},
          {"Help/mynotes.txt"},
          {"OldVersion/photo2.jpg"}},
         u"These files in the install folder are not part of the installation; they were left as they were:\n   "
         u"mine.zve\n   notes.pdf\n\nThe backup holds files of the same names as these, so they were moved into\n   "
         u"$I/OldVersion:\n   letter.txt",
         true},
        {"restore over a name OldVersion holds already",
         TAction::restore,
         {{"letter.txt", "letter.txt"}, {"OldVersion/letter.txt"}},
         u"These files of the backup were not restored, so that the files of the same names are kept:\n   "
         u"letter.txt"},
        {"update",
         TAction::update,
         {{"mine.zve"}, {"notes.pdf"}, {"Help/mynotes.txt"}, {"OldVersion/photo2.jpg"}},
         nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(install_path());
        fs::remove_all(home_ / "backup");
        fs::remove_all(data_ / "applications");
        FILE_name.Stretch(0);
        FILE_parity.Stretch(0);
        SU_DISK_type = 'F';
        package();
        used_installation();
        for (const TUserFile& f : c.files) {
            fs::create_directories(fs::path(installed(f.at)).parent_path());
            write_bytes(installed(f.at), std::string("mine: ") + f.at);
        }
        const std::map<std::string, std::string> keys = key_files();
        (void)texts();
        ui_->boxes.clear();

        switch (c.action) {
        case TAction::uninstall: uninstall(); break;
        case TAction::restore: restore(); break;
        case TAction::update:
            SU_DISK_type = 'U';
            install();
            break;
        }

        for (const TUserFile& f : c.files)
            EXPECT_EQ(read_all(installed(f.ends_at ? f.ends_at : f.at)), std::string("mine: ") + f.at) << f.at;
        const std::u16string folder = widen(install_path().string());
        if (c.told) {
            EXPECT_TRUE(ui_->any_text_contains(with_folder(c.told, folder))) << to_utf8(with_folder(c.told, folder));
        }
        EXPECT_FALSE(fs::exists(installed(to_utf8(SAMPLE_BKEY))));
        EXPECT_FALSE(fs::exists(installed(to_utf8(SAMPLE_VKEY))));
        switch (c.action) {
        case TAction::uninstall:
            // What the install put into the help folder and OldVersion went with the rest.
            EXPECT_FALSE(fs::exists(installed("Help/contents.htm")));
            EXPECT_FALSE(fs::exists(installed("OldVersion/Profile.phf")));
            EXPECT_FALSE(fs::exists(installed("zelvane")));
            EXPECT_TRUE(key_files().empty());
            // A folder goes once nothing of the user's is left in it.
            EXPECT_EQ(fs::exists(install_path() / "OldVersion"),
                      std::any_of(c.files.begin(), c.files.end(),
                                  [](const TUserFile& f) { return std::string(f.at).rfind("OldVersion/", 0) == 0; }));
            EXPECT_TRUE(ui_->any_text_contains(u"All program components have been deleted."));
            break;
        case TAction::restore:
            EXPECT_EQ(read_all(installed("OldVersion/Ada-Tester-1.bkey")), keys.at("Ada-Tester-1.bkey"));
            EXPECT_EQ(read_all(installed("letter.txt")) == "the backup's letter", c.letter_restored);
            break;
        case TAction::update:
            EXPECT_EQ(key_files(), keys);
            EXPECT_TRUE(only_closing_boxes());
            break;
        }
        if (form_)
            destroy_object(form_);
        form_ = nullptr;
        (void)texts();
    }
}

// The package installed again over the used installation, with one of its files damaged:
// the pair the first start named stays, and no other is made.
TEST_F(UsersFilesTest, ADamagedPackageOverAnInstallationMakesNoKeyPair) {
    package();
    used_installation();
    const std::map<std::string, std::string> keys = key_files();
    add_entry("quenor.jpg", "the logo");
    FILE_parity[FILE_parity.Upper()] ^= 1;
    install();
    EXPECT_FALSE(form_->Completed());
    EXPECT_EQ(key_files(), keys);
}

// The first copy that fails gives the owner back the rights over the install folder's
// files, so that the next install can replace them.
TEST_F(UsersFilesTest, AFailedCopyRepairsTheOwnersRights) {
    package();
    add_entry("quenor.jpg", "the logo");
    used_installation();
    // A folder where the logo goes: its copy fails.
    fs::remove(installed("quenor.jpg"));
    fs::create_directories(install_path() / "quenor.jpg");
    ASSERT_EQ(::chmod(installed("Ada-Tester-1.bkey").c_str(), 0400), 0);
    install();
    EXPECT_FALSE(form_->Completed());
    EXPECT_TRUE(ui_->any_text_contains(u"The software will probably still work"));
    EXPECT_EQ(mode_of(installed("Ada-Tester-1.bkey")), 0600u);
}

} // namespace

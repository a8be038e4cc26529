#pragma once

// View/edit tests: an encrypted file in the working folder, the test application of the
// suite as the desktop's default for text files (a desktop entry, a MIME glob and
// mimeapps.list in the test's XDG folders), and the decryption the decrypt dialog does
// before it hands the copy over.

#include <filesystem>
#include <string>

#include "tests/app/decrypt_fixture.h"

class TViewEditRunTest : public TDecryptTest {
protected:
    void SetUp() override;

    // The viewer's mode and arguments before the file (see tests/support/view_app); takes
    // back an earlier go.
    void set_viewer(const std::string& mode_and_args);
    // Ends a viewer's "until" stay; what it does next shows in its log.
    void let_viewer_go() const;
    // An encrypted file of the content beside files/<name>; 's' or 'S' with SECRET, 'a' or
    // 'A' with Ann's public key (lower case: a random name).
    std::string encrypt_sample(const std::string& name, const std::string& content, char type = 'S');
    // Decrypts the container into a new work folder as the dialog's View/Edit does and runs
    // the view; the copy's path as handed to the run in copy (after the run: its random name).
    char view(const std::string& container, char type = 'S');
    // Only the decryption into a new work folder; the copy's path (also in copy).
    std::string decrypt_for_view(const std::string& container, char type);
    // The view of the copy decrypted last.
    char run_view(const std::string& container, char type = 'S');
    // A run recorded in the settings as the view would record it, but never opened: what
    // a crash during the wait leaves.
    void make_pending(const std::string& container, char type = 'S');
    // The key the dialog keeps for the run.
    static std::u16string kept_key(char type);

    std::string viewer_log() const;
    // Entries of the runtime folder other than the window registry's: the work folders left.
    std::vector<std::string> work_folders() const;
    // The bytes of the settings file.
    std::string settings_bytes() const;

    std::filesystem::path log_path;
    TString copy;        // the copy the last view ran with
    TString work_folder; // its work folder
};

/*
 * Prepares a desktop setup in which the test application opens the sample files, then takes an
 * encrypted file through decryption and viewing. A test picks the viewer's mode, encrypts a sample
 * and calls view, which decrypts into a new work folder and runs the view on that copy. The
 * members copy and work_folder carry the result from one step to the next, so decryption has to
 * come before run_view. Instead of running a view, make_pending writes the state of an interrupted
 * one to the settings.
 */
#include "tests/app/view_edit_fixture.h"

#include <fstream>

#include "app/view_edit/view_edit.h"
#include "app/view_edit/view_edit_wait.h"
#include "crypto/container/container.h"
#include "crypto/keys/stored_keys.h"
#include "crypto/names/random_names.h"
#include "foundation/files/native_path.h"
#include "records/program/settings_record.h"
#include "records/program/settings_vars.h"

void TViewEditRunTest::SetUp() {
    TDecryptTest::SetUp();
    // A wait setting of 1 stands for 300 ms.
    view_minute_mS = 300;
    // With both limits at 0 the wait has no end; a test that needs a timeout sets one itself.
    FILE_idle = 0;
    IDLE_time = 0;
    log_path = folder / "viewer.log";
    std::filesystem::create_directories(folder / "xdg/data/mime");
    std::ofstream(folder / "xdg/data/mime/globs2") << "50:text/plain:*.txt\n50:application/x-shellscript:*.sh\n";
    std::ofstream(folder / "xdg/config/mimeapps.list")
        << "[Default Applications]\ntext/plain=zv-test-viewer.desktop\n"
           "application/x-shellscript=zv-test-viewer.desktop\napplication/x-desktop=zv-test-viewer.desktop\n";
    set_viewer("view 300");
    make_pair("Ann-Lee-");
}

// The log path goes between the mode and its arguments: "edit 400 rewritten" becomes edit, the
// quoted log path, 400 rewritten, then %f for the file. A mode without a space, such as "quick",
// gets no arguments.
void TViewEditRunTest::set_viewer(const std::string& mode_and_args) {
    std::filesystem::remove(log_path.string() + ".go");
    std::filesystem::create_directories(folder / "xdg/data/applications");
    std::ofstream(folder / "xdg/data/applications/zv-test-viewer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test viewer\nExec=\"" << ZELVANE_VIEW_APP << "\" "
        << mode_and_args.substr(0, mode_and_args.find(' ')) << " \"" << log_path.string() << "\""
        << (mode_and_args.find(' ') == std::string::npos ? "" : mode_and_args.substr(mode_and_args.find(' ')))
        << " %f\nMimeType=text/plain;\n";
}

void TViewEditRunTest::let_viewer_go() const { std::ofstream(log_path.string() + ".go") << "go\n"; }

// encrypt_file changes its path argument: from goes in as the plain file and comes back as the
// container, which is what is returned.
std::string TViewEditRunTest::encrypt_sample(const std::string& name, const std::string& content, char type) {
    TString from(write_file("files/" + name, content).c_str());
    TString to(u"");
    TString key(type == 'S' || type == 's' ? SECRET : u"Ann-Lee-.bkey");
    TString error;
    EXPECT_TRUE(encrypt_file(to, from, key, type, false, error, true, nullptr)) << to_utf8(str(error));
    return native_path(from);
}

std::u16string TViewEditRunTest::kept_key(char type) {
    if (type == 'A' || type == 'a')
        return u"Ann-Lee-.bkey";
    // A secret key is enciphered in place under MASTER, while a public key is kept by its name
    // alone.
    TString key(SECRET);
    TString master(MASTER);
    EXPECT_TRUE(encrypt_key(key, master, true));
    return str(key);
}

std::string TViewEditRunTest::decrypt_for_view(const std::string& container, char type) {
    work_folder = u"";
    EXPECT_TRUE(random_folder(work_folder));
    // Holds the container's path going in and the decrypted copy's path coming out.
    TString path(std::filesystem::path(container).u16string().c_str());
    TString key(type == 'S' || type == 's' ? SECRET : u"Ann-Lee-_vkey.zve");
    TString error;
    ORIGINAL_path = u"";
    EXPECT_TRUE(decrypt_file(work_folder, path, key, true, error, &ORIGINAL_path)) << to_utf8(str(error));
    copy = path;
    return native_path(path);
}

char TViewEditRunTest::view(const std::string& container, char type) {
    decrypt_for_view(container, type);
    return run_view(container, type);
}

void TViewEditRunTest::make_pending(const std::string& container, char type) {
    decrypt_for_view(container, type);
    OPEN_file = std::filesystem::path(container).u16string().c_str();
    RE_type = static_cast<char>(std::toupper(type));
    PW_bkey = kept_key(type).c_str();
    // The new name has to be settled before TEMP_file and START_view are taken from the copy, or
    // the record would point at the old path. Saving comes last so that a test can close the
    // settings and read the whole run back.
    random_file_name(copy, nullptr);
    TEMP_file = copy;
    START_view = view_copy_time(copy);
    ASSERT_TRUE(save_zelvane_perm());
}

char TViewEditRunTest::run_view(const std::string& container, char type) {
    TString enc(std::filesystem::path(container).u16string().c_str());
    TString key(kept_key(type).c_str());
    return view_edit_file(nullptr, enc, copy, static_cast<char>(std::toupper(type)), key);
}

std::string TViewEditRunTest::viewer_log() const { return read_file(log_path); }

std::vector<std::string> TViewEditRunTest::work_folders() const {
    std::vector<std::string> names;
    // Plain files count as well as folders, so an empty result means nothing else was left behind.
    for (const auto& e : std::filesystem::directory_iterator(runtime))
        if (e.path().filename() != "zelvane")
            names.push_back(e.path().filename().string());
    return names;
}

std::string TViewEditRunTest::settings_bytes() const { return read_file(folder / "Zelvane.phf"); }

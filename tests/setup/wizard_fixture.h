#pragma once

// What the wizard tests share: a package folder in temporary space (so the wizard sees an
// unpacked package), its manifest in the installer's globals, a home of its own (HOME,
// $XDG_CONFIG_HOME, its desktop folder, the user's data folder as $XDG_DATA_HOME) so that the
// install's desktop entries and association stay inside the test's folder, one fixed
// volume, a scripted folder picker and the real form. Tests of the form drive it through its
// controls; tests of a step build a run of their own and call the step.

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/file_search.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/volumes.h"
#include "platform/vcl/tapplication.h"
#include "setup/copy/checksum_copy.h"
#include "setup/copy/setup_manifest.h"
#include "setup/wizard/setup_form.h"
#include "setup/wizard/setup_run.h"
#include "setup/wizard/setup_view.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/text_printers.h"

namespace fs = std::filesystem;

class WizardTest : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        start_application();
        build_folder_ = previous_dir_;
        pkg_ = temp_ / "pkg";
        home_ = dir_ / "home";
        data_ = home_ / "data";
        fs::create_directories(pkg_);
        fs::create_directories(data_);
        fs::create_directories(home_ / ".config");
        fs::create_directories(desktop_path());
        saved_env_.emplace(std::vector<const char*>{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"});
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
        ::unsetenv("sfxname");
        set_volumes(plat::os::DRIVE_FIXED);
        exe_namE = widen((pkg_ / "setup").string()).c_str();
        picks_.clear();
        picked_titles_.clear();
        picked_from_.clear();
        pick_folderP = scripted_pick;
        SU_DISK_type = 'F';
    }
    void TearDown() override {
        if (form_)
            destroy_object(form_);
        form_ = nullptr;
        saved_env_.reset();
        ::unsetenv("sfxname");
        SetupTest::TearDown();
    }

    // C: the user's home folder, of the given type.
    void set_volumes(unsigned type) {
        plat::os::TVolume v;
        v.letter = 'C';
        v.root = v.mount_point = home_.string();
        v.drive_type = type;
        v.serial = 77;
        plat::os::set_volume_table(std::vector<plat::os::TVolume>{v});
    }

    // A package file and its manifest entry with the file's checksum.
    void add_entry(const std::string& entry, const std::string& content, bool program = false) {
        const fs::path file = pkg_ / entry;
        fs::create_directories(file.parent_path());
        if (program)
            make_program(file.string(), content);
        else
            write_bytes(file.string(), content);
        add_manifest(entry, checksum_of(file));
    }
    void add_manifest(const std::string& entry, int parity) {
        const int k = FILE_name.Upper() + 1;
        FILE_name.Stretch(k);
        FILE_parity.Stretch(k);
        FILE_name[k] = widen(entry).c_str();
        FILE_parity[k] = parity;
    }
    static int checksum_of(const fs::path& file) {
        int sum = 0;
        const TString p(widen(file.string()).c_str());
        EXPECT_TRUE(file_checksum(p.Str_ptr(), sum)) << file;
        return sum;
    }
    // The package's settings file, which gives the package's version.
    void add_settings(float version) {
        TFields f;
        f.version = version;
        make_settings((pkg_ / "Zelvane.phf").string(), f);
        add_manifest("Zelvane.phf", checksum_of(pkg_ / "Zelvane.phf"));
    }
    // The usual package: the installer, the program, its settings and the help pages.
    void usual_package(float version = 1.05f) {
        add_entry("setup", "#!/bin/sh\nexit 0\n", true);
        add_entry("zelvane", "#!/bin/sh\necho zelvane\n", true);
        add_settings(version);
        fs::create_directories(pkg_ / "Help");
        write_bytes((pkg_ / "Help" / "index.html").string(), "<html>help</html>");
        add_manifest("Help", COPY_UNCHECKED);
    }

    TpSetupForm* show_form() {
        form_ = create_form<TpSetupForm>(nullptr);
        form_->Show();
        Application->ProcessMessages();
        return form_;
    }
    // The shown form's control of that name; a test that names a control the layout lacks
    // fails here rather than on a null pointer.
    template <class T> T* control(const char16_t* name) const {
        T* found = form_ ? find_component<T>(form_, name) : nullptr;
        EXPECT_NE(found, nullptr) << to_utf8(name);
        return found;
    }
    // The wizard has closed its window.
    bool wizard_closed() const { return form_ && !form_->Visible(); }
    // A run as the folder page leaves it when the user keeps the proposed folder, for a step
    // called without the form.
    void folder_page_run(TSetupRun& run) const {
        run.install_folder = widen(install_path().string()).c_str();
        run.host_name = u"LX";
        run.settings_name = u"Zelvane.phf";
    }
    // What a step called without the form shows, kept in shown_.
    struct TShown {
        std::vector<std::u16string> statuses;
        std::vector<int> percents;
        std::vector<std::u16string> disk_names;
    };
    TSetupView recording_view() {
        TSetupView view;
        view.status = [this](const TString& text) { shown_.statuses.push_back(str(text)); };
        view.progress = [this](int percent) { shown_.percents.push_back(percent); };
        view.disk_name = [this](const TString& label) { shown_.disk_names.push_back(str(label)); };
        return view;
    }
    // The value of a desktop entry's key, "" when the file or the key is missing.
    static std::string entry_value(const fs::path& entry, const std::string& key) {
        std::ifstream in(entry);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key + "=", 0) == 0)
                return line.substr(key.size() + 1);
        return {};
    }
    // Scrolls the agreement to its end and accepts it.
    void accept_agreement() {
        control<TMemo>(u"pLicense")->SetScrollPos(control<TMemo>(u"pLicense")->LineCount());
        control<TButton>(u"pAccept")->Click();
    }
    // The whole road: agreement, folder page, Install.
    void install() {
        show_form();
        accept_agreement();
        control<TButton>(u"pAccept")->Click();
    }
    std::string installed(const std::string& name) const { return (install_path() / name).string(); }
    fs::path install_path() const { return data_ / "Zelvane"; }
    fs::path desktop_path() const { return home_ / "Desktop"; }
    std::string png(const std::string& name) const { return (build_folder_ / name).string(); }

    static bool scripted_pick(TString& folder, TComponent*, const char16_t* title) {
        picked_titles_.emplace_back(title ? title : u"");
        picked_from_.push_back(str(folder));
        if (picks_.empty())
            return false;
        const std::string next = picks_.front();
        picks_.pop_front();
        if (next.empty())
            return false;
        folder = widen(next).c_str();
        return true;
    }

    TpSetupForm* form_ = nullptr;
    TShown shown_;
    fs::path build_folder_;
    fs::path pkg_;
    fs::path home_; // the fixed volume's root; the package lies outside it
    fs::path data_;
    std::optional<TSavedEnv> saved_env_;
    static inline std::deque<std::string> picks_; // "" cancels the picker
    static inline std::vector<std::u16string> picked_titles_;
    static inline std::vector<std::u16string> picked_from_; // the folder each picker started at
};

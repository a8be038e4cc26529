#pragma once

// Settings-dialog tests run the real dialog headless in a program folder of their own: the
// settings, profile and history records as installed, the user "John Smith" and a master
// password in force.

#include <filesystem>
#include <fstream>
#include <string>

#include "app/login/login.h"
#include "app/settings_dialog/perm_dialog.h"
#include "forms/balloon/balloon_hints.h"
#include "forms/strings/message_table_load.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/ui/program_globals.h"
#include "records/program/profile.h"
#include "records/program/record_templates.h"
#include "records/program/settings_record.h"
#include "tests/app/main_fixture.h"
#include "tests/support/base_form_peer.h"

inline std::u16string widen(const std::string& s) { return utf16_of(s); }

inline constexpr char16_t OLD_PW[] = u"Kx8$vQ2#nL-old";
inline constexpr char16_t NEW_PW[] = u"Zr5!wP7@mT-new";

class TPermTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        exe_namE = (folder / "zelvane").c_str();
        load_string_table();
        make_program_records(folder);
        TString history((folder / "History.phf").c_str());
        ASSERT_TRUE(write_history_record(history));
        ASSERT_TRUE(read_perm());
        ASSERT_TRUE(read_profile());
        profile_namE = u"John Smith";
        master_pW = OLD_PW;
    }
    void TearDown() override {
        reset_file_search();
        TAppTest::TearDown();
    }

    // The dialog as the gear button makes it, shown (not modal).
    TPermDialog* show_dialog(bool first_run = false, bool sample_keys = false) {
        auto* d = create_form<TPermDialog>(nullptr, first_run, sample_keys);
        d->Show();
        return d;
    }
    static std::u16string balloon(TPermDialog* d) {
        if (!d->BalloonShown())
            return u"";
        String text = TBaseFormPeer::balloon_label(*d)->Caption();
        const std::u16string mark = BALLOON_CLOSE_MARK;
        const auto at = text.find(mark);
        if (at != String::npos)
            text.resize(at);
        std::erase(text, u'\r');
        return text;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(folder / name); }
    void write(const std::string& name, const std::string& content = "key") const {
        std::ofstream(folder / name) << content;
    }
};

#pragma once

// The questionnaire's tests run the real dialog headless, see every box through the
// scripted UI double, and keep the per-user settings and data below a private folder of
// their own, never in the real home. Posts go to a test server or a recorder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "foundation/text/number_text.h"
#include "platform/os/settings_store.h"
#include "platform/vcl/vcl_testing.h"
#include "setup/questionnaire/question_dialog.h"
#include "setup/questionnaire/questionnaire_seam.h"
#include "setup/questionnaire/web_form.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/shown_texts.h"
#include "tests/setup/question_dialog_peer.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"
#include "tests/support/work_folder.h"

// Points HOME and the XDG folders at a private folder for the lifetime of a test.
class TPrivateHome {
public:
    TPrivateHome() {
        root = make_work_folder("home");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            saved_[n_++] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        std::filesystem::create_directories(root / "home");
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    }
    ~TPrivateHome() {
        int i = 0;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            if (saved_[i])
                ::setenv(name, saved_[i]->c_str(), 1);
            else
                ::unsetenv(name);
            ++i;
        }
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TPrivateHome(const TPrivateHome&) = delete;
    TPrivateHome& operator=(const TPrivateHome&) = delete;

    std::filesystem::path root;

private:
    std::optional<std::string> saved_[3];
    int n_ = 0;
};

class TQuestionTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        DECIMALS = -1;
    }

    static void set_host(const std::string& host) {
        ASSERT_TRUE(plat::os::write_setting(QUESTIONNAIRE_KEY, QUESTIONNAIRE_HOST_NAME, host));
    }
    // A dialog on screen, as the uninstaller makes it, on page 1.
    TQuestionDialog* show_dialog(float version = 1.42f) {
        auto* d = create_form<TQuestionDialog>(nullptr, version, user_name, text1, text2);
        d->Show();
        Application->ProcessMessages();
        return d;
    }
    // The button of reason i + 1, which the layout names "pChoice1" to "pChoice7".
    static TButton* choice(const TQuestionDialog& d, int i) {
        const std::u16string name = u"pChoice" + std::u16string(1, static_cast<char16_t>(u'1' + i));
        return control<TButton>(&d, name.c_str());
    }
    static std::vector<TButton*> choices(const TQuestionDialog& d) {
        std::vector<TButton*> all;
        for (int i = 0; i < NUM_REASONS; ++i)
            all.push_back(choice(d, i));
        return all;
    }
    // Clicks reason n (1 to 7) as the user does.
    static void choose(TQuestionDialog& d, int n) {
        click_at(choice(d, n - 1));
        Application->ProcessMessages();
    }
    static void answer(TQuestionDialog& d, const char16_t* text) { control<TMemo>(&d, u"pDetails")->SetCaption(text); }
    static void press(TButton* button) {
        click_at(button);
        Application->ProcessMessages();
    }
    // The PNG of the dialog, once it shows each of the texts.
    static void screenshot(TForm& form, const std::string& name, std::initializer_list<std::u16string> texts) {
        Application->ProcessMessages();
        EXPECT_TRUE(shows(&form, texts)) << name;
        expect_finished_look(&form, name, name + ".png");
    }

    TPrivateHome home_;
    TString user_name{u"Ann Lee"};
    TString text1{u"Reseller A"};
    TString text2{u"Key 42"};
};

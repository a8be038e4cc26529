// The login road through the real dialogs, with a real settings file in a working folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/login/login.h"
#include "foundation/diag/message_table.h"
#include "foundation/files/file_utils.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/record_templates.h"
#include "records/program/settings_record.h"
#include "tests/app/login_fixture.h"
#include "tests/support/work_folder.h"

namespace {

constexpr char16_t FIRST[] = u"Zq7#mK2p!W";

// Gives each test a working folder of its own, which is the current directory while the test runs
// and which exe_namE points into. Most tests install a settings file there, script the dialogs and
// call login(); restart() then shows what really reached the file.
class TLoginRoadTest : public TLoginTest {
protected:
    void SetUp() override {
        TLoginTest::SetUp();
        previous_dir_ = std::filesystem::current_path();
        dir_ = make_work_folder("login-work");
        std::filesystem::current_path(dir_);
        const std::string exe = (dir_ / "zelvane").string();
        exe_namE = utf16_of(exe).c_str();
        owner_ = create_form<TBaseForm>(nullptr);
    }
    void TearDown() override {
        destroy_object(owner_);
        // The settings file is closed and the folder left before it is removed. The error_code
        // overload keeps a failed removal from throwing out of the teardown.
        zelvane_perM.file.Close();
        reset_settings_vars();
        std::filesystem::current_path(previous_dir_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        TLoginTest::TearDown();
    }

    // The installed settings file (or one of a changed layout), read as at start.
    void install_settings(std::span<const TFieldSpec> layout = settings_layout()) {
        const std::string p = (dir_ / "Zelvane.phf").string();
        TString path(utf16_of(p).c_str());
        ASSERT_TRUE(write_settings_record(path, layout, "1.05"));
        restart();
    }
    // The next start: the settings read again from the file.
    void restart() {
        // The master password and the settings variables are cleared before read_perm(), so what a
        // test finds afterwards comes from the file and not from memory. The message boxes go too,
        // so later checks see only what was shown after the restart.
        zelvane_perM.file.Close();
        reset_settings_vars();
        master_pW = u"";
        ASSERT_TRUE(read_perm());
        ui_->boxes.clear();
    }
    std::string settings_bytes() const {
        std::ifstream in(dir_ / "Zelvane.phf", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Narrows each UTF-16 unit to one char, which is right only for ASCII text.
    static std::string ascii(const std::u16string& s) { return {s.begin(), s.end()}; }

    bool login(char mode = ' ') {
        // The handle starts as a dummy non-null value, so the null check after the call shows that
        // get_password cleared it and not merely that it was never set.
        HWND window = reinterpret_cast<HWND>(1);
        const bool ok = get_password(owner_, mode, window);
        EXPECT_EQ(window, nullptr) << "the handle is cleared once the dialog is gone";
        return ok;
    }
    // A step that notes the prompt and that the handle names the dialog, then does `then`.
    TStep noting(TStep then) {
        // The message is read before `then` runs, because its key presses can change the text or
        // close the dialog.
        return [this, then](TpAuthorize& d) {
            prompts.push_back(message(d));
            then(d);
        };
    }
    std::u16string msg(int id) { return str(emsG[id]); }

    // Holds one entry for each dialog whose step was wrapped in noting(), in order of appearance;
    // other dialogs leave no entry.
    std::vector<String> prompts;
    TBaseForm* owner_ = nullptr;

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_dir_;
};

TEST_F(TLoginRoadTest, AFirstRunPicksConfirmsAndStoresOnlyTheVerifier) {
    install_settings();
    ASSERT_TRUE(EN_master_pw.IsEmpty());
    // FIRST has 10 of the 20 possible characters, so the pick needs Enter. The confirmation is
    // typed without Enter and is accepted at its last character.
    script({noting(type_enter(FIRST)), noting(type(FIRST))});
    ASSERT_TRUE(login());
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], u"Since this is the first time using the software,\nPick a master password\n"
                          u"of 9-20 characters (no blanks or {}%()\\=)");
    EXPECT_EQ(prompts[1], u"Please re-enter your master password");
    EXPECT_EQ(ui_->texts(), std::vector<std::u16string>{msg(349) + msg(346)});
    EXPECT_EQ(str(master_pW), std::u16string(FIRST));

    const std::string stored = settings_bytes();
    EXPECT_EQ(stored.find(ascii(FIRST)), std::string::npos) << "the password is never stored";
    EXPECT_NE(stored.find(ascii(str(EN_master_pw))), std::string::npos) << "its verifier is";

    // The next start asks for it, accepts it and refuses any other.
    restart();
    ASSERT_FALSE(EN_master_pw.IsEmpty());
    script({noting(type(FIRST))});
    EXPECT_TRUE(login());
    // The ordinary question comes with an empty message, unlike the pick and the confirmation.
    EXPECT_EQ(prompts.back(), u"");
    // One step makes every attempt, since a refused password leaves the same dialog open. The
    // wrong password differs from FIRST only in its last character, X for W.
    script({[](TpAuthorize& d) {
        for (int i = 0; i < MAX_ATTEMPTS; ++i)
            type_enter(u"Zq7#mK2p!X")(d);
    }});
    EXPECT_FALSE(login());
    EXPECT_FALSE(EN_master_pw.IsEmpty()) << "a failed login keeps the stored verifier";
    EXPECT_TRUE(ui_->boxes.empty());
}

// A password of the longest length is taken at its last character: the Return the user then
// presses lands in the confirmation, where it spends no try and leaves its question standing,
// however often it comes.
TEST_F(TLoginRoadTest, TheReturnAfterALongestPasswordSpendsNoTryInTheConfirmation) {
    constexpr char16_t LONGEST[] = u"Zq7#mK2p!Wx4$vN8&rT3";
    static_assert(std::char_traits<char16_t>::length(LONGEST) == 20);
    install_settings();
    std::vector<String> after_returns;
    // Two dialogs open, but only the confirmation is noted, hence the single prompt below.
    script({type(LONGEST), noting([&](TpAuthorize& d) {
                // As many Returns as there are attempts would use them all up if each one counted,
                // so the login that still succeeds shows that none did.
                for (int i = 0; i < MAX_ATTEMPTS; ++i) {
                    press_key(control<TEdit>(&d, u"pPassword"), VK_RETURN);
                    after_returns.push_back(message(d));
                }
                type(LONGEST)(d);
            })});
    ASSERT_TRUE(login());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], u"Please re-enter your master password");
    EXPECT_EQ(after_returns, std::vector<String>(MAX_ATTEMPTS, u"Please re-enter your master password"));
    EXPECT_EQ(str(master_pW), std::u16string(LONGEST));
    EXPECT_EQ(ui_->texts(), std::vector<std::u16string>{msg(349) + msg(346)});
}

TEST_F(TLoginRoadTest, TheLoginWindowHandleNamesTheOpenDialog) {
    install_settings();
    HWND window = nullptr;
    HWND seen = nullptr, dialog = nullptr;
    // The step captures `window` by reference, because get_password sets it while the dialog is
    // open and clears it before returning. The handle can therefore be seen only from inside a
    // step.
    script({[&](TpAuthorize& d) {
        seen = window;
        dialog = d.Handle();
        escape()(d);
    }});
    EXPECT_FALSE(get_password(owner_, ' ', window));
    EXPECT_NE(dialog, nullptr);
    EXPECT_EQ(seen, dialog);
    EXPECT_EQ(window, nullptr);
}

// A confirmation that ends without OK drops the picked password.
class TUnconfirmedTest : public TLoginRoadTest, public ::testing::WithParamInterface<int> {};

TEST_P(TUnconfirmedTest, Shows312AndTheNextStartAsksForANewOne) {
    install_settings();
    // Parameter 0 cancels the confirmation; 1 uses up its attempts with a password that is wrong
    // in the last character.
    const TStep confirm = GetParam() == 0 ? escape() : TStep([](TpAuthorize& d) {
        for (int i = 0; i < MAX_ATTEMPTS; ++i)
            type_enter(u"Zq7#mK2p!X")(d);
    });
    script({type_enter(FIRST), confirm});
    EXPECT_FALSE(login());
    EXPECT_TRUE(EN_master_pw.IsEmpty());
    EXPECT_EQ(ui_->texts(), std::vector<std::u16string>{msg(312)});
    // The variable being empty in memory does not prove that the file holds no verifier, so it is
    // read again.
    restart();
    EXPECT_TRUE(EN_master_pw.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(CancelledOrFailed, TUnconfirmedTest, ::testing::Values(0, 1));

TEST_F(TLoginRoadTest, APickCancelledStoresNothingAndSaysNothing) {
    install_settings();
    script({escape()});
    EXPECT_FALSE(login());
    EXPECT_TRUE(EN_master_pw.IsEmpty());
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(TLoginRoadTest, ANewPasswordTooLikeThePreviousOneIsAskedForAgain) {
    install_settings();
    // Sets up a user who is already logged in: the plain password in master_pW, its verifier in
    // EN_master_pw, and the verifier saved to the file.
    master_pW = u"Kx8$vQ2#nL";
    choose_master(u"Kx8$vQ2#nL");
    ASSERT_TRUE(save_zelvane_perm());
    // The first pick shares nine of its ten characters with the old password and differs only in
    // the last, m for L. It is refused and the same prompt comes again, so the change takes three
    // dialogs instead of two.
    script({noting(type_enter(u"Kx8$vQ2#nm")), noting(type_enter(FIRST)), noting(type(FIRST))});
    ASSERT_TRUE(login('P'));
    const String pick = u"Enter a new master password\nof 9-20 characters (no blanks or {}%()\\=)";
    EXPECT_EQ(prompts, (std::vector<String>{pick, pick, u"Please re-enter your new master password"}));
    std::u16string similar = msg(317);
    // Message 317 contains a # that the program replaces with a number, 1 in this case.
    similar.replace(similar.find(u'#'), 1, u"1");
    EXPECT_EQ(ui_->texts(), (std::vector<std::u16string>{similar, msg(349) + msg(346)}));
    restart();
    script({type(FIRST)});
    EXPECT_TRUE(login());
}

TEST_F(TLoginRoadTest, AVerifierWiderThanItsFieldIsReportedAndNothingIsStored) {
    // Works on a copy of the layout, so that the narrowed field does not reach other tests.
    std::vector<TFieldSpec> narrow(settings_layout().begin(), settings_layout().end());
    for (TFieldSpec& f : narrow)
        if (std::string(f.name) == "EN_MASTER_PW")
            f.size = 12;
    install_settings(narrow);
    // 19 characters cannot fit a field of 12 bytes, whatever the verifier adds. One short of the
    // longest length, the password still needs Enter.
    const std::u16string long_pw = u"Kx8$vQ2#nLp4Rt7&wZ3"; // the verifier is at least as long
    script({type_enter(long_pw)});
    EXPECT_FALSE(login());
    EXPECT_EQ(dialogs_seen, 1) << "no confirmation is asked for";
    EXPECT_TRUE(EN_master_pw.IsEmpty());
    ASSERT_EQ(ui_->boxes.size(), 1u);
    const std::u16string report = ui_->boxes[0].text;
    // The needed width stands between these two pieces of text and is left unchecked, since it
    // depends on the verifier.
    EXPECT_NE(report.find(u"Master password needs "), std::u16string::npos);
    EXPECT_NE(report.find(u" bytes,\n   but field is only 12 bytes wide"), std::u16string::npos);
    EXPECT_EQ(report.find(long_pw), std::u16string::npos) << "the report names lengths only";
    restart();
    EXPECT_TRUE(EN_master_pw.IsEmpty());
}

} // namespace

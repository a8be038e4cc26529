#pragma once

// Tests of the main program run its real widgets headless in a private working folder of
// the tests' work root (outside temporary space), with a private window registry, and see
// every box through the scripted UI double. The layers' resets put back what the program
// keeps for the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/login/login.h"
#include "app/main/main_form.h"
#include "platform/os/window_handle.h"
#include "platform/vcl/tform.h"
#include "tests/forms/forms_fixture.h"

class TUiService;

// While it lives, a box is the real one on the screen (a TBoxAnswers script answers it); the
// scripted double comes back at its end.
class TRealBoxes {
public:
    TRealBoxes();
    ~TRealBoxes();
    TRealBoxes(const TRealBoxes&) = delete;
    TRealBoxes& operator=(const TRealBoxes&) = delete;

private:
    std::unique_ptr<TUiService> scripted_;
};

class TAppTest : public TFormsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window, built as the program builds it (not shown).
    TZVMainForm* make_main();
    // Lets queued messages run until the condition holds (at most a second).
    bool settle(const std::function<bool()>& condition);
    // The settings and profile records a new program folder starts with, in that folder.
    void make_program_records(const std::filesystem::path& program_folder);
    // The boxes' texts, one per line, for failure output.
    std::string shown() const;

    std::filesystem::path folder;       // the working folder of the test
    std::filesystem::path build_folder; // where the test started, for screenshots
    std::filesystem::path runtime;      // the private XDG_RUNTIME_DIR
    // The desktop's folders, below folder/xdg.
    static const std::pair<const char*, const char*> kDesktopFolders[4];

    // A login that answers as told and counts its calls.
    static bool login_answer;
    static int login_calls;
    static bool scripted_login(TForm* owner, char mode, HWND& window);

private:
    std::filesystem::path previous_folder_;
    std::string previous_runtime_;
    bool had_runtime_ = false;
    std::vector<std::pair<std::string, std::string>> previous_desktop_;
};

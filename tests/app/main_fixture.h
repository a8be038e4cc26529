#pragma once

// Tests of the main program run its real widgets headless in a private working folder of
// the tests' work root (outside temporary space), with a private window registry, and see
// every box through the scripted UI double. The layers' resets put back what the program
// keeps for the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/login/login.h"
#include "app/main/main_form.h"
#include "platform/os/window_handle.h"
#include "platform/vcl/dialogs.h"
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
    // Ends the start as the start timer's first tick does, through the start steps the test
    // has put in: the splash goes and the buttons come up. The start timer is off afterwards,
    // so that only the test ticks it.
    void end_start(TZVMainForm* form);
    // Lets queued messages run until the condition holds (at most a second).
    bool settle(const std::function<bool()>& condition);
    // Chooses the item in the picker that browse brings up, on the picker's real widgets: the
    // path typed into the file dialog, or the folder entered in the folder chooser, as the
    // user does. True when one picker came and browse took the item (answered 1).
    bool pick(const std::function<int()>& browse, const std::filesystem::path& item);
    // The watcher of the pickers that no pick answers; none when null.
    void keep_dialog_watcher(TDialogWatcher watcher);
    // The toolkit keeps the file dialog's own settings under the first configuration folder
    // it saw and writes them at exit: that must be a folder that outlives the test.
    void use_lasting_toolkit_config();
    // The settings and profile records a new program folder starts with, in that folder.
    void make_program_records(const std::filesystem::path& program_folder);
    // The boxes' texts, one per line, for failure output.
    std::string shown() const;

    std::filesystem::path folder;       // the working folder of the test
    std::filesystem::path build_folder; // where the test started, for screenshots
    std::filesystem::path runtime;      // the private XDG_RUNTIME_DIR
    // The desktop's folders, below folder/xdg; the state folder too, whose work journal the
    // start reads: one of another run of the tests beside this one is not this test's.
    static const std::pair<const char*, const char*> kDesktopFolders[5];

    // A login that answers as told and counts its calls.
    static bool login_answer;
    static int login_calls;
    static bool scripted_login(TForm* owner, char mode, HWND& window);

private:
    std::filesystem::path previous_folder_;
    TDialogWatcher kept_watcher_;
    std::string previous_runtime_;
    bool had_runtime_ = false;
    std::vector<std::pair<std::string, std::string>> previous_desktop_;
};

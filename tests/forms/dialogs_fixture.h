#pragma once

// Dialog tests drive the real file dialogs headless: a watcher answers each dialog as it
// comes on screen, in the order the test scripts, and a guard timer cancels any dialog the
// script leaves open so that no test can hang in a modal loop.

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/ui/program_hooks.h"
#include "platform/os/user_dirs.h"
#include "platform/os/volumes.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/ttimer.h"
#include "tests/forms/forms_fixture.h"
#include "tests/support/work_folder.h"

// Records the idle time the dialogs hand to the program.
class TIdleRecorder : public TProgramHooks {
public:
    explicit TIdleRecorder(std::vector<int>& idle) : idle_(idle) {}
    void add_idle(int ms) override { idle_.push_back(ms); }

private:
    std::vector<int>& idle_;
};

class TDialogsTest : public TFormsTest {
protected:
    using TStep = std::function<void(TDialogOnScreen&)>;

    void SetUp() override {
        TFormsTest::SetUp();
        root = make_work_folder("fdialogs").string();
        cwd_ = plat::os::current_folder();
        previous_hooks_ = set_program_hooks(std::make_unique<TIdleRecorder>(idle));
        watch_dialogs([this](TDialogOnScreen& d) {
            ++dialogs_seen;
            if (steps_.empty())
                return; // left to its own timer, or to the guard
            TStep step = std::move(steps_.front());
            steps_.pop_front();
            step(d);
        });
        guard_ = std::make_unique<TTimer>(nullptr);
        guard_->SetInterval(5000);
        guard_->OnTimer = [this](TObject*) { guard_fired |= close_modal_dialog(); };
    }
    void TearDown() override {
        guard_.reset();
        watch_dialogs(nullptr);
        set_program_hooks(std::move(previous_hooks_));
        plat::os::set_volume_table(std::nullopt);
        (void)plat::os::change_folder(cwd_);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        EXPECT_FALSE(guard_fired) << "a dialog was left open";
        TFormsTest::TearDown();
    }

    // The next dialogs on screen get these steps, one each.
    void script(std::vector<TStep> steps) { steps_.assign(steps.begin(), steps.end()); }
    std::string make_file(const std::string& relative) {
        const std::filesystem::path p = root / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "x";
        return p.string();
    }
    // A folder with its parents below the test's root.
    std::string make_test_folder(const std::string& relative) {
        const std::filesystem::path p = root / relative;
        std::filesystem::create_directories(p);
        return p.string();
    }
    static String u16(const std::string& s) { return String(s.begin(), s.end()); } // ASCII paths only

    std::filesystem::path root;
    std::vector<int> idle;
    int dialogs_seen = 0;
    bool guard_fired = false;

private:
    std::deque<TStep> steps_;
    std::unique_ptr<TTimer> guard_;
    std::unique_ptr<TProgramHooks> previous_hooks_;
    std::string cwd_;
};

// A view or edit of an encrypted file against the suite's test application: unchanged,
// edited, too long, not openable, handed over; what the settings hold meanwhile.

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <memory>

#include "app/encrypt/save_extra.h"
#include "app/view_edit/view_edit.h"
#include "app/view_edit/view_edit_wait.h"
#include "app/view_edit/view_open.h"
#include "app/view_edit/view_wait.h"
#include "forms/message/message_box.h"
#include "foundation/files/native_path.h"
#include "platform/os/file_faults.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "platform/vcl/window_messages.h"
#include "records/program/record_templates.h"
#include "records/program/settings_record.h"
#include "records/program/settings_vars.h"
#include "tests/app/view_edit_fixture.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

namespace {

const std::string OLD_TEXT = "first draft\n";

// Runs a check at each tick while it lives, e.g. during a view's wait.
class TTicker {
public:
    TTicker(unsigned ms, std::function<void()> tick) : timer_(std::make_unique<TTimer>(nullptr)) {
        timer_->SetInterval(ms);
        timer_->OnTimer = [tick = std::move(tick)](TObject*) { tick(); };
        timer_->SetEnabled(true);
    }

private:
    std::unique_ptr<TTimer> timer_;
};

TpMessageBox* shown_message_box() {
    for (TForm* f : TForm::Forms())
        if (auto* box = dynamic_cast<TpMessageBox*>(f); box && box->Visible())
            return box;
    return nullptr;
}

bool pid_running(const std::string& log) {
    const size_t at = log.find("pid ");
    if (at == std::string::npos)
        return false;
    const pid_t pid = std::atoi(log.c_str() + at + 4);
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

TEST_F(TViewEditRunTest, AViewWithoutChangesErasesTheCopyAndLeavesTheEncryptedFileAsItWas) {
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    const std::string before = read_file(container);
    set_viewer("view 300");
    EXPECT_EQ(view(container), 'Y');
    // The viewer saw the content in a private copy with a random name of its own type.
    EXPECT_EQ(viewer_log().find("open 600 " + OLD_TEXT), viewer_log().find("open "));
    EXPECT_NE(viewer_log().find("done"), std::string::npos) << viewer_log();
    const std::string name = std::filesystem::path(str(copy)).filename().string();
    EXPECT_NE(name, "notes.txt");
    EXPECT_EQ(std::filesystem::path(name).extension(), ".txt");
    EXPECT_GE(name.size(), 9u);
    EXPECT_FALSE(std::filesystem::exists(str(copy)));
    EXPECT_TRUE(work_folders().empty());
    EXPECT_EQ(read_file(container), before);
    EXPECT_TRUE(OPEN_file.IsEmpty());
    EXPECT_TRUE(PW_bkey.IsEmpty());
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

struct TEditCase {
    const char* name;
    char type;
    const char* viewer; // mode and arguments
    const char* after;  // the content the encrypted file holds afterwards
};

class TViewEditRunEdits : public TViewEditRunTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(TViewEditRunEdits, AnEditIsEncryptedAgainUnderTheSameNameAndRefreshesTheExtraCopy) {
    const TEditCase& c = GetParam();
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT, c.type);
    std::filesystem::create_directories(folder / "extra");
    EXTRA_folder = (folder / "extra").u16string().c_str();
    TString c16(std::filesystem::path(container).u16string().c_str());
    save_extra(c16);
    const std::filesystem::path extra = folder / "extra" / std::filesystem::path(container).filename();
    ASSERT_EQ(read_file(extra), read_file(container));
    const std::string before = read_file(container);
    set_viewer(c.viewer);

    EXPECT_EQ(view(container, c.type), 'Y') << shown();
    EXPECT_NE(viewer_log().find("saved"), std::string::npos) << viewer_log();
    ASSERT_TRUE(std::filesystem::exists(container));
    EXPECT_NE(read_file(container), before);
    // Nothing else beside it: the new file took the old one's place.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder / "files"))
        entries += (void(e), 1);
    EXPECT_EQ(entries, 1);
    const std::u16string key = c.type == 'S' || c.type == 's' ? SECRET : u"Ann-Lee-_vkey.zve";
    const std::string plain = decrypt(std::filesystem::path(container).u16string(), key);
    EXPECT_EQ(read_file(plain), c.after);
    EXPECT_EQ(read_file(extra), read_file(container));
    EXPECT_FALSE(std::filesystem::exists(str(copy)));
    EXPECT_TRUE(work_folders().empty());
    EXPECT_TRUE(OPEN_file.IsEmpty());
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

INSTANTIATE_TEST_SUITE_P(Kinds, TViewEditRunEdits,
                         ::testing::Values(TEditCase{"secret", 'S', "edit 400 rewritten", "rewritten"},
                                           TEditCase{"secretRandomName", 's', "edit 400 rewritten", "rewritten"},
                                           TEditCase{"publicKey", 'A', "edit 400 rewritten", "rewritten"},
                                           TEditCase{"withinTheSecond", 'S', "edit-same-second 400 rewritten",
                                                     "rewritten"},
                                           // Saved and ended at once: done with the copy, so no question.
                                           TEditCase{"endedAtOnce", 'S', "edit 0 rewritten", "rewritten"},
                                           TEditCase{"appended", 'S', "append 300 second", "first draft\nsecond\n"}),
                         [](const ::testing::TestParamInfo<TEditCase>& i) { return std::string(i.param.name); });

TEST_F(TViewEditRunTest, TheWaitComesFromTheFileIdleTimeElseTenSecondsBeforeTheIdleClose) {
    view_minute_mS = 60000;
    struct {
        int file_idle, idle;
        int64_t wait;
    } cases[] = {{0, 0, -1}, {1, 0, 60000}, {3, 5, 180000}, {0, 5, 290000}, {0, 1, 50000}, {-1, -2, -1}};
    for (const auto& c : cases) {
        FILE_idle = c.file_idle;
        IDLE_time = c.idle;
        EXPECT_EQ(view_wait_ms(), c.wait) << c.file_idle << " " << c.idle;
    }
}

class TViewEditRunTimeOut : public TViewEditRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TViewEditRunTimeOut, AViewerOpenTooLongIsEndedWithItsGroup) {
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    const std::string before = read_file(container);
    set_viewer(GetParam());
    // The viewer must have started and set its handler before its time runs out, which on a
    // busy machine (or under the sanitizers) takes far longer than the fixture's 300 ms.
    view_minute_mS = 5000;
    FILE_idle = 1;
    EXPECT_EQ(view(container), 'T');
    const std::string log = viewer_log();
    EXPECT_NE(log.find("ready"), std::string::npos) << log;
    // "wait" saves itself on SIGTERM; "hang" ignores it and is killed after the grace.
    EXPECT_EQ(log.find("term") != std::string::npos, std::string(GetParam()) == "wait") << log;
    EXPECT_FALSE(pid_running(log));
    EXPECT_EQ(read_file(container), before);
    EXPECT_TRUE(work_folders().empty());
}

INSTANTIATE_TEST_SUITE_P(Viewers, TViewEditRunTimeOut, ::testing::Values("wait", "hang"));

TEST_F(TViewEditRunTest, ACopyThatCannotBeOpenedIsStillErasedAndTheBoxSaysWhy) {
    // An application the desktop names for a type, whose program is not there.
    std::ofstream(folder / "xdg/config/mimeapps.list", std::ios::app) << "application/x-novel=zv-gone.desktop\n";
    std::ofstream(folder / "xdg/data/applications/zv-gone.desktop")
        << "[Desktop Entry]\nType=Application\nName=Gone\nExec=/nonexistent/zv-novel-reader %f\n";
    // No application for the type; a script and a desktop entry, which would run, although
    // the desktop names the test application for them too; an application that cannot start.
    const struct {
        const char* name;
        std::u16string why;
    } cases[] = {
        {"data.unknownext", u"No application is set to open files of the type:\n   application/x-unknownext "
                            u"(.unknownext)\nChoose one for this type in your file manager (Open With), then try "
                            u"again."},
        {"install.sh", u"Its type would run as a program instead of opening as a document, so it is not started:\n"
                       u"   application/x-shellscript"},
        {"launcher.desktop", u"Its type would run as a program instead of opening as a document, so it is not "
                             u"started:\n   application/x-desktop"},
        {"chapter.novel", u"The application set for its type cannot be started:\n   cannot start "
                          u"/nonexistent/zv-novel-reader: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_->boxes.clear();
        std::filesystem::remove(log_path);
        const std::string container = encrypt_sample(c.name, "#!/bin/sh\ntouch pwned\n");
        const std::string before = read_file(container);
        EXPECT_EQ(view(container), 'O');
        ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
        EXPECT_EQ(ui_->boxes[0].text, u"The file was decrypted, but its copy cannot be opened to view or edit:\n   " +
                                          str(copy) + u"\n" + c.why);
        EXPECT_EQ(ui_->boxes[0].title, u"View/Edit Error:");
        EXPECT_FALSE(std::filesystem::exists(log_path));
        EXPECT_FALSE(std::filesystem::exists(str(copy)));
        EXPECT_TRUE(work_folders().empty());
        EXPECT_EQ(read_file(container), before);
        EXPECT_TRUE(OPEN_file.IsEmpty());
    }
}

// What is no regular file, or is not there, is not handed to any application.
TEST_F(TViewEditRunTest, OnlyARegularFileIsOpened) {
    const std::filesystem::path fifo = folder / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    plat::os::TProcess process;
    TViewerOpen open = open_in_default_application(fifo.string(), process);
    EXPECT_EQ(open.start, TViewerStart::NotRegular);
    EXPECT_EQ(open.reason, "");
    open = open_in_default_application((folder / "gone.txt").string(), process);
    EXPECT_EQ(open.start, TViewerStart::NotRegular);
    EXPECT_EQ(open.reason, "No such file or directory");
    EXPECT_EQ(open.type, "text/plain");
    EXPECT_FALSE(std::filesystem::exists(log_path));
}

TEST_F(TViewEditRunTest, AViewerThatEndsAtOnceIsDoneWithTheCopy) {
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    const std::string before = read_file(container);
    set_viewer("quick");
    EXPECT_EQ(view(container), 'Y');
    EXPECT_EQ(shown_message_box(), nullptr);
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
    EXPECT_TRUE(work_folders().empty());
    EXPECT_EQ(read_file(container), before);
}

// The started program ended but left the document open in a copy of itself: the box names
// that program, and closes itself when the program lets go of the document.
TEST_F(TViewEditRunTest, ACopyStillHeldOpenElsewhereIsAskedAboutByTheHoldersName) {
    use_real_metrics();
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    for (const bool press_ok : {true, false}) {
        SCOPED_TRACE(press_ok ? "the user says it is closed" : "the holder lets go");
        std::filesystem::remove(log_path);
        // The holder keeps the document until the box has been seen, however long that takes.
        set_viewer("hand until");
        String seen;
        bool flag_during = false;
        TTicker press(50, [&] {
            if (TpMessageBox* box = shown_message_box(); box && seen.empty()) {
                seen = str(box->MessageText());
                flag_during = view_edit_waitinG;
                expect_finished_look(box, "view_edit_still_open", (build_folder / "view_edit_still_open.png").string());
                if (press_ok)
                    control<TButton>(box, u"pButton1")->Click();
                else
                    let_viewer_go();
            }
        });
        EXPECT_EQ(view(container), 'Y');
        const std::string log = viewer_log();
        const size_t at = log.find("holder ");
        ASSERT_NE(at, std::string::npos) << log;
        const int holder = std::atoi(log.c_str() + at + 7);
        EXPECT_EQ(seen, still_open_text("zelvane_view_app", holder));
        EXPECT_EQ(log.find("released") != std::string::npos, !press_ok) << log;
        EXPECT_TRUE(flag_during);
        EXPECT_TRUE(work_folders().empty());
        // A holder the user overruled still holds the erased copy: it goes before the next run.
        let_viewer_go();
        EXPECT_TRUE(wait_until([&] { return viewer_log().find("released") != std::string::npos; }, 60000))
            << viewer_log();
    }
}

// A close queued meanwhile ends every dialog's run, never the wait for the viewer: the copy
// is still open there, and only the viewer's end may finish the run.
TEST_F(TViewEditRunTest, AQueuedCloseLeavesTheViewToTheViewer) {
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    const std::string before = read_file(container);
    // The viewer stays open until the close is queued.
    set_viewer("view until");
    bool queued = false;
    TTicker closer(100, [&] {
        if (view_edit_waitinG && !queued) {
            queued = true;
            Application->Terminate();
            let_viewer_go();
        }
    });
    const char result = view(container);
    const bool terminated = Application->Terminated();
    Application->ClearTerminated();
    EXPECT_EQ(result, 'Y');
    EXPECT_TRUE(queued);
    EXPECT_TRUE(terminated);
    EXPECT_NE(viewer_log().find("done"), std::string::npos) << viewer_log();
    EXPECT_EQ(viewer_log().find("term"), std::string::npos) << viewer_log();
    EXPECT_TRUE(work_folders().empty());
    EXPECT_EQ(read_file(container), before);
}

TEST_F(TViewEditRunTest, AHandedOverFileStillEndsWhenTheTimeRunsOut) {
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    // The holder never lets go while the run waits.
    set_viewer("hand until");
    FILE_idle = 1;
    EXPECT_EQ(view(container), 'T');
    EXPECT_EQ(shown_message_box(), nullptr);
    EXPECT_TRUE(work_folders().empty());
}

TEST_F(TViewEditRunTest, DuringTheWaitTheFlagIsUpTheKeyIsHiddenAndTheMainWindowStaysOpen) {
    TZVMainForm* main = make_main();
    const std::uint64_t serial = main->Serial();
    main->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(object_alive(main, serial));
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    // The viewer stays open until the checks below have run.
    set_viewer("view until");
    int ticks = 0;
    bool flag = false, main_enabled = true, key_seen = false, run_recorded = false;
    TTicker check(100, [&] {
        if (!view_edit_waitinG || ticks++)
            return;
        flag = true;
        main_enabled = main->Enabled();
        const std::string bytes = settings_bytes();
        const std::u16string secret = SECRET;
        const std::string wide(reinterpret_cast<const char*>(secret.data()), secret.size() * 2);
        key_seen = bytes.find(to_utf8(secret)) != std::string::npos || bytes.find(wide) != std::string::npos;
        TString kept(kept_key('S').c_str());
        run_recorded = bytes.find(native_path(kept)) != std::string::npos;
        post_message(main->Handle(), WM_CLOSE, 0, 0);
        let_viewer_go();
    });
    EXPECT_EQ(view(container), 'Y');
    EXPECT_TRUE(flag);
    EXPECT_FALSE(main_enabled);
    EXPECT_FALSE(key_seen);
    EXPECT_TRUE(run_recorded); // the enciphered key is there, for the next start
    EXPECT_FALSE(view_edit_waitinG);
    Application->ProcessMessages();
    ASSERT_TRUE(object_alive(main, serial));
    EXPECT_TRUE(main->Enabled());
    EXPECT_TRUE(work_folders().empty());
}

TEST_F(TViewEditRunTest, AFailedReEncryptionIsReportedAndTriedAgainAtTheNextStart) {
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    const std::string before = read_file(container);
    set_viewer("edit 400 rewritten");
    {
        plat::os::TFailingFiles faults;
        faults.disk_full_after(0, (folder / "files").string());
        EXPECT_EQ(view(container), 'Y');
    }
    // The engine tells the write failure itself; its text comes back as a program problem.
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_EQ(ui_->boxes.back().title, u"Debug:");
    EXPECT_NE(ui_->boxes.back().text.find(u"There is not enough room on the disk for"), std::u16string::npos)
        << shown();
    EXPECT_EQ(read_file(container), before);
    EXPECT_TRUE(std::filesystem::exists(str(copy)));
    EXPECT_EQ(str(OPEN_file), std::filesystem::path(container).u16string());
    // The next start, with the settings as the file holds them.
    zelvane_perM.file.Close();
    reset_settings_vars();
    ASSERT_TRUE(read_perm());
    ui_->boxes.clear();
    re_encrypt(true);
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    EXPECT_EQ(ui_->boxes[0].text, u"While the encrypted file:\n   " + std::filesystem::path(container).u16string() +
                                      u"\nwas being viewed/edited, the software shutdown unexpectedly.\n"
                                      u"The encrypted file was edited,\nso it was saved to the same file.");
    EXPECT_EQ(read_file(decrypt(std::filesystem::path(container).u16string(), SECRET)), "rewritten");
    EXPECT_TRUE(work_folders().empty());
    EXPECT_TRUE(OPEN_file.IsEmpty());
}

// Fails every removal of one file, as a file held open elsewhere would on some systems.
class TKeptFile : public plat::os::TFileFaults {
public:
    explicit TKeptFile(std::string path) : path_(std::move(path)), previous_(plat::os::set_file_faults(this)) {}
    ~TKeptFile() override { plat::os::set_file_faults(previous_); }
    unsigned before_remove(const std::string& path) override { return path == path_ ? 32 : 0; }

private:
    std::string path_;
    plat::os::TFileFaults* previous_;
};

TEST_F(TViewEditRunTest, AWorkFolderThatCannotBeDeletedIsToldAndAfterACrashLeftToTheUser) {
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    make_pending(container);
    const std::string lock = native_path(work_folder) + ".~lock.notes.txt#";
    std::ofstream(lock) << "held";
    {
        TKeptFile kept(lock);
        re_encrypt(true);
    }
    ASSERT_EQ(ui_->boxes.size(), 2u) << shown();
    TString folder16(work_folder);
    const std::u16string told = u"\nThe temporary folder:\n  " + str(folder16) +
                                u"\ncan't be deleted, probably because the decrypted\nfile is still open - close it!";
    EXPECT_NE(ui_->boxes[0].text.find(u"viewed but not edited,\nso it will just be erased." + told),
              std::u16string::npos)
        << shown();
    EXPECT_EQ(ui_->boxes[1].text, ui_->boxes[0].text + u"\n\nAnd manually delete the temporary folder.");
    EXPECT_FALSE(std::filesystem::exists(str(copy)));
    EXPECT_TRUE(OPEN_file.IsEmpty()); // the run is over: only the folder is left
}

// Refuses every rename and removal inside one folder: neither a secure erase nor a plain
// delete can take anything out of it.
class TStuckFolder : public plat::os::TFileFaults {
public:
    explicit TStuckFolder(std::string folder)
        : folder_(std::move(folder)), previous_(plat::os::set_file_faults(this)) {}
    ~TStuckFolder() override { plat::os::set_file_faults(previous_); }
    unsigned before_rename(const std::string& from, const std::string&) override { return inside(from) ? 5 : 0; }
    unsigned before_remove(const std::string& path) override { return inside(path) ? 5 : 0; }

private:
    bool inside(const std::string& path) const { return path.rfind(folder_, 0) == 0; }
    std::string folder_;
    plat::os::TFileFaults* previous_;
};

TEST_F(TViewEditRunTest, WhatStaysOfTheCopyAfterAnOrdinaryRunIsTold) {
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    {
        SCOPED_TRACE("the work folder stays");
        make_pending(container);
        const std::string lock = native_path(work_folder) + ".~lock.notes.txt#";
        std::ofstream(lock) << "held";
        TKeptFile kept(lock);
        re_encrypt(false);
        ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
        EXPECT_NE(ui_->boxes[0].text.find(u"\nThe temporary folder:\n  " + str(work_folder) + u"\ncan't be deleted"),
                  std::u16string::npos)
            << shown();
        EXPECT_TRUE(OPEN_file.IsEmpty());
    }
    std::filesystem::remove_all(native_path(work_folder));
    ui_->boxes.clear();
    {
        SCOPED_TRACE("the copy cannot be erased");
        make_pending(container);
        {
            TStuckFolder stuck(native_path(work_folder));
            re_encrypt(false);
        }
        // The erase reports its own failure first; the run's report says what stays.
        ASSERT_EQ(ui_->boxes.size(), 2u) << shown();
        EXPECT_NE(ui_->boxes[1].text.find(u"\nThe decrypted copy:\n  " + str(copy) + u"\ncan't be erased"),
                  std::u16string::npos)
            << shown();
        EXPECT_TRUE(std::filesystem::exists(str(copy)));
        EXPECT_TRUE(OPEN_file.IsEmpty());
    }
}

TEST_F(TViewEditRunTest, ARunWhoseCopyHasVanishedEndsWithItsText) {
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    const std::string before = read_file(container);
    make_pending(container);
    // A restart emptied the memory file system that held the work folder.
    std::filesystem::remove_all(native_path(work_folder));
    re_encrypt(true);
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    EXPECT_NE(ui_->boxes[0].text.find(u"The decrypted copy of:\n   " + std::filesystem::path(container).u16string() +
                                      u"\nno longer exists, so any changes made to it are lost.\n"
                                      u"The encrypted file is unchanged."),
              std::u16string::npos)
        << shown();
    EXPECT_EQ(read_file(container), before);
    EXPECT_TRUE(OPEN_file.IsEmpty());
    zelvane_perM.file.Close();
    reset_settings_vars();
    ASSERT_TRUE(read_perm());
    EXPECT_TRUE(OPEN_file.IsEmpty()); // and the next start finds nothing to finish
}

TEST_F(TViewEditRunTest, TheMainWindowsFirstShowFinishesAnInterruptedRun) {
    const std::string container = encrypt_sample("notes.txt", OLD_TEXT);
    make_pending(container);
    std::ofstream(std::filesystem::path(str(copy)), std::ios::trunc) << "changed before the crash";
    zelvane_perM.file.Close();
    reset_settings_vars();
    ASSERT_TRUE(read_perm());
    TZVMainForm* main = make_main();
    main->Show();
    Application->ProcessMessages();
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_NE(ui_->boxes.back().text.find(u"was being viewed/edited"), std::u16string::npos) << shown();
    EXPECT_EQ(read_file(decrypt(std::filesystem::path(container).u16string(), SECRET)), "changed before the crash");
    EXPECT_TRUE(work_folders().empty());
}

} // namespace

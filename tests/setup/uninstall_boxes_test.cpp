// The uninstaller's boxes on the real widgets: both confirmations, the data-file question
// and both closing reports, each left as a screenshot in the build folder.

#include <sys/stat.h>

#include <filesystem>

#include "forms/ui/vcl_ui_service.h"
#include "foundation/files/native_path.h"
#include "foundation/ui/ui_service.h"
#include "platform/vcl/tapplication.h"
#include "setup/shortcuts/shortcuts.h"
#include "setup/uninstall/uninstall.h"
#include "tests/setup/desktop_fixture.h"

// Qt last: its keyword macros must not reach the project headers.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

// Answers the boxes in turn from a script: the button, and the screenshot to leave
// (none when empty). Boxes past the script get OK.
class TScriptedBoxes {
public:
    struct TStep {
        QMessageBox::StandardButton button;
        std::string png;
    };
    explicit TScriptedBoxes(std::vector<TStep> steps) : steps_(std::move(steps)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == last_)
                return;
            last_ = box;
            const size_t at = texts.size();
            texts.push_back(box->text().toStdU16String());
            titles.push_back(box->windowTitle().toStdU16String());
            const TStep step = at < steps_.size() ? steps_[at] : TStep{QMessageBox::Ok, {}};
            if (!step.png.empty())
                (void)box->grab().save(QString::fromStdString(step.png), "PNG");
            if (QAbstractButton* b = box->button(step.button))
                b->click();
            else
                box->reject();
        });
        timer_.start();
    }
    std::vector<std::u16string> texts, titles;

private:
    std::vector<TStep> steps_;
    QTimer timer_;
    QMessageBox* last_ = nullptr;
};

class UninstallBoxes : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        install_vcl_ui_service();
        uninstalL = true;
    }
    std::string png(const char* name) const { return (previous_dir_ / name).string(); }
    std::string install() {
        const std::string folder = home("Apps/Zelvane");
        std::filesystem::create_directories(folder + "/Help");
        make_program(folder + "/zelvane");
        make_program(folder + "/uninstall");
        make_settings(folder + "/Zelvane.phf", {});
        TShortcutFields f;
        f.install_folder = wide(folder);
        f.uninstaller_path = wide(folder + "/uninstall");
        EXPECT_TRUE(CreateItems(f, {}));
        std::filesystem::current_path(folder);
        return folder;
    }
    void run() {
        TUninstallFields f;
        f.host_name = u"LX";
        Uninstall(f);
    }
};

TEST_F(UninstallBoxes, TheQuestionsTheKeptFolderAndTheReport) {
    const std::string folder = install();
    for (const char* f : {"notes.txt", "report.odt", "photo.jpg", "copy.zve"})
        write_bytes(folder + "/" + f, "mine");
    const char* shots[] = {"uninstall_confirm.png", "uninstall_confirm_data.png", "uninstall_data_file.png",
                           "uninstall_kept_folder.png", "uninstall_report_kept.png"};
    for (const char* s : shots)
        std::filesystem::remove(png(s));
    TScriptedBoxes boxes({{QMessageBox::Yes, png(shots[0])},
                          {QMessageBox::Yes, png(shots[1])},
                          {QMessageBox::Yes, png(shots[2])},
                          {QMessageBox::Ok, png(shots[3])},
                          {QMessageBox::Ok, png(shots[4])}});
    run();
    ASSERT_EQ(boxes.texts.size(), 5u);
    EXPECT_EQ(boxes.titles[0], u"Confirm Uninstall:");
    EXPECT_EQ(boxes.titles[1], u"Confirm Deleting of Data:");
    EXPECT_EQ(boxes.titles[2], u"Data File Found:");
    EXPECT_NE(boxes.texts[2].find(u"\n   report.odt\n"), std::u16string::npos);
    EXPECT_EQ(boxes.texts[3].rfind(u"The folder\n", 0), 0u);
    EXPECT_EQ(boxes.texts[4], u"All program components have been deleted.");
    for (const std::u16string& title : boxes.titles)
        EXPECT_NE(title, u"Debug:");
    for (const char* s : shots)
        EXPECT_TRUE(std::filesystem::exists(png(s))) << s;
    EXPECT_EQ(listing(folder), "copy.zve notes.txt photo.jpg report.odt");
}

TEST_F(UninstallBoxes, TheReportOfWhatIsLeft) {
    const std::string folder = install();
    // A help page that cannot be removed: read-only files are never removed unasked.
    write_bytes(folder + "/Help/page.htm", "x");
    ASSERT_EQ(::chmod((folder + "/Help/page.htm").c_str(), 0400), 0);
    std::filesystem::remove(png("uninstall_report_left.png"));
    TScriptedBoxes boxes({{QMessageBox::Yes, {}},
                          {QMessageBox::Yes, {}},
                          {QMessageBox::Ok, {}},
                          {QMessageBox::Ok, png("uninstall_report_left.png")}});
    run();
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(),
              u"Some files or folders were not deleted from your computer\n\nDelete them using the 'File System'");
    EXPECT_TRUE(std::filesystem::exists(png("uninstall_report_left.png")));
}

TEST_F(UninstallBoxes, TheReportOfAWholeRun) {
    const std::string folder = install();
    std::filesystem::remove(png("uninstall_report_done.png"));
    TScriptedBoxes boxes(
        {{QMessageBox::Yes, {}}, {QMessageBox::Yes, {}}, {QMessageBox::Ok, png("uninstall_report_done.png")}});
    run();
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[2], u"All program components have been deleted.");
    EXPECT_TRUE(std::filesystem::exists(png("uninstall_report_done.png")));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace

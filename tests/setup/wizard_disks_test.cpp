// A package on several disks: which disk change asks the user, under which caption, and
// what the answer does to the run's copy lists and to the install on the form.

#include <gtest/gtest.h>

#include <algorithm>

#include "records/program/sample_pair.h"
#include "setup/wizard/insert_disk.h"
#include "tests/setup/wizard_fixture.h"

namespace {

class WizardDisksTest : public WizardTest {};

TEST_F(WizardDisksTest, TheDiskPrompts) {
    struct TCase {
        const char* what;
        int disks;               // NUM_DISKS of the manifest
        int current;             // the disk being copied
        int asked;               // the highest disk asked for before
        int n;                   // the disk wanted
        int answer;              // to the prompt, when there is one
        const char16_t* caption; // null: no prompt
        bool result;
    };
    const TCase cases[] = {
        {"one folder", 0, 0, 0, 1, mb::IDOK, nullptr, true},
        {"the first disk", 2, 0, 0, 1, mb::IDOK, nullptr, true},
        {"the next disk", 2, 1, 0, 2, mb::IDOK, u"Setup Message", true},
        {"a disk asked for again", 2, 1, 2, 2, mb::IDOK, u"Wrong part!", true},
        {"a later disk than asked", 3, 2, 2, 3, mb::IDOK, u"Setup Message", true},
        {"the second disk first", 2, 0, 0, 2, mb::IDOK, u"Setup Message", true},
        {"cancelled", 2, 1, 0, 2, mb::IDCANCEL, u"Setup Message", false},
    };
    usual_package();
    for (const TCase& c : cases) {
        NUM_disks = static_cast<short>(c.disks);
        TSetupRun run;
        folder_page_run(run);
        run.disk_number = c.current;
        run.asked_disk = c.asked;
        run.install_drive = 'D';
        shown_ = {};
        ui_->boxes.clear();
        ui_->beeps.clear();
        ui_->answers.push_back(c.answer);
        EXPECT_EQ(insert_disk(run, c.n, recording_view()), c.result) << c.what;
        if (!c.caption) {
            EXPECT_TRUE(ui_->boxes.empty()) << c.what;
            ui_->answers.clear();
        } else {
            ASSERT_EQ(ui_->boxes.size(), 1u) << c.what;
            const TShownBox& box = ui_->boxes[0];
            EXPECT_EQ(box.title, c.caption) << c.what;
            TString text(u"Please insert the memory stick or CD labeled\n    \"Part #");
            text << c.n << u"\"";
            EXPECT_EQ(box.text, std::u16string(text.Str_ptr())) << c.what;
            EXPECT_EQ(box.type, mb::OKCANCEL | mb::ICONWARNING) << c.what;
            EXPECT_EQ(ui_->beeps, std::vector<unsigned>{mb::ICONWARNING}) << c.what;
            EXPECT_EQ(run.asked_disk, std::max(c.asked, c.n)) << c.what;
        }
        TString label(u"Part #");
        label << c.n;
        const std::vector<std::u16string> shown_label{label.Str_ptr()};
        EXPECT_EQ(shown_.disk_names, c.caption && c.result ? shown_label : std::vector<std::u16string>{}) << c.what;
        EXPECT_EQ(run.disk_number, c.result ? c.n : c.current) << c.what;
        if (c.result) {
            EXPECT_EQ(run.FromPath.Upper(), 4) << c.what;
        }
    }
}

TEST_F(WizardDisksTest, TwoDisksAskForTheSecondOnce) {
    NUM_disks = 2;
    usual_package();
    install();
    // The closing box, where desktop entries are made, may follow the one prompt.
    ASSERT_GE(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].title, u"Setup Message");
    EXPECT_NE(ui_->boxes[0].text.find(u"\"Part #2\""), std::u16string::npos);
    for (size_t i = 1; i < ui_->boxes.size(); ++i)
        EXPECT_EQ(ui_->boxes[i].text.find(u"Please insert"), std::u16string::npos) << to_utf8(ui_->boxes[i].text);
    EXPECT_EQ(control<TLabel>(u"pDiskName")->Caption(), u"Part #2");
    EXPECT_TRUE(form_->Completed());
    EXPECT_EQ(read_all(installed("zelvane")), "#!/bin/sh\necho zelvane\n");
    EXPECT_TRUE(fs::exists(install_path() / SAMPLE_VKEY));
}

TEST_F(WizardDisksTest, CancelAtTheSecondDiskStopsTheCopy) {
    NUM_disks = 2;
    usual_package();
    ui_->answers.push_back(mb::IDCANCEL);
    install();
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].title, u"Setup Message");
    EXPECT_FALSE(form_->Completed());
    EXPECT_NE(control<TLabel>(u"pDiskName")->Caption(), u"Part #2");
    // What the first disk brought stays; the copy's closing steps do not run.
    EXPECT_TRUE(fs::exists(install_path() / "zelvane"));
    EXPECT_FALSE(fs::exists(install_path() / SAMPLE_VKEY));
    EXPECT_TRUE(wizard_closed());
}

} // namespace

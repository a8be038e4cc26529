// View/Edit's save of an edited copy onto a disk whose folders cannot be flushed (EINVAL or
// ENOTSUP: no folder flush there) is a save like any; one whose folder flush fails (EIO) is not
// told as saved: the copy and its work folder stay, and the next start encrypts it again.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "app/view_edit/view_edit.h"
#include "platform/os/file_faults.h"
#include "records/program/record_templates.h"
#include "records/program/settings_record.h"
#include "records/program/settings_vars.h"
#include "tests/app/view_edit_fixture.h"

namespace {

struct TFlushRow {
    const char* what;
    int err;
};

class TViewEditFlush : public TViewEditRunTest, public ::testing::WithParamInterface<TFlushRow> {};

TEST_P(TViewEditFlush, ASaveIsToldAsDoneOnlyWhenTheDiskHasIt) {
    const bool fails = GetParam().err == EIO;
    const std::string container = encrypt_sample("notes.txt", "first draft\n");
    set_viewer("edit 400 rewritten");
    {
        plat::os::TFailingFiles disk;
        disk.answer_as(plat::os::TDiskAnswers{GetParam().err, false, false, 0}, (folder / "files").string());
        EXPECT_EQ(view(container), 'Y');
    }
    if (!fails) {
        EXPECT_TRUE(ui_->boxes.empty()) << shown();
        EXPECT_EQ(read_file(decrypt(std::filesystem::path(container).u16string(), SECRET)), "rewritten");
        EXPECT_TRUE(work_folders().empty());
        EXPECT_TRUE(OPEN_file.IsEmpty());
        return;
    }
    ASSERT_FALSE(ui_->boxes.empty());
    const std::u16string& told = ui_->boxes.back().text;
    EXPECT_NE(told.find(u"may not survive a power cut"), std::u16string::npos) << shown();
    EXPECT_EQ(told.find(u"saved to the same file"), std::u16string::npos) << shown();
    EXPECT_TRUE(std::filesystem::exists(str(copy))) << "the edited copy went before its save was sure";
    EXPECT_EQ(str(OPEN_file), std::filesystem::path(container).u16string()) << "the run is no longer pending";
    // The next start, on a disk that flushes again, saves it.
    zelvane_perM.file.Close();
    reset_settings_vars();
    ASSERT_TRUE(read_perm());
    ui_->boxes.clear();
    re_encrypt(true);
    EXPECT_EQ(read_file(decrypt(std::filesystem::path(container).u16string(), SECRET)), "rewritten");
    EXPECT_TRUE(work_folders().empty());
    EXPECT_TRUE(OPEN_file.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Disks, TViewEditFlush,
                         ::testing::Values(TFlushRow{"EINVAL", EINVAL}, TFlushRow{"ENOTSUP", ENOTSUP},
                                           TFlushRow{"EIO", EIO}),
                         [](const auto& row) { return std::string(row.param.what); });

} // namespace

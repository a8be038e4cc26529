// The boxes before a merge speak of the folder by its name and ask only what yes will do: a
// folder the user cannot write to is said of the folder itself, never listed as an entry of
// it, and a merge that replaces nothing asks to add, not to over-write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/zipstep/namesake_question.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/ui_service.h"
#include "platform/zip/merge_preview.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/support/ui_double.h"

namespace {

using plat::zip::TNamesake;
using plat::zip::TRefusal;

using NamesakeQuestion = EngineTest;

TEST_F(NamesakeQuestion, WhatCannotTakeTheMergeIsSaidOfTheFolderOrOfItsEntries) {
    struct TRow {
        const char* what;
        std::vector<TNamesake> namesakes;
        std::u16string text;
    };
    const TRow rows[] = {
        {"the folder itself cannot be written to",
         {{"", false, false, TRefusal::NotWritable}},
         u"The folder: /home/u/Docs\nalready exists, and you cannot write to it.\n\nNothing was decrypted into it."},
        {"the folder cannot be written to, and an entry is another user's",
         {{"", false, false, TRefusal::NotWritable}, {"a.txt", false, false, TRefusal::NotYours}},
         u"The folder: /home/u/Docs\nalready exists, and you cannot write to it;\nnor can what the encrypted folder "
         u"holds\nreplace this in it:\n   a.txt   (not yours)\n\nNothing was decrypted into it."},
        // A folder merged into is not replaced: it is named as the folder the merge would write into.
        {"a folder in it cannot be written to",
         {{"sub", false, false, TRefusal::NotWritable}, {"b.txt", true, false, TRefusal::None}},
         u"The folder: /home/u/Docs\nalready exists, and you cannot write to this folder in it,\nwhere the "
         u"encrypted folder would put its files:\n   sub\n\nNothing was decrypted into it."},
        {"two folders in it cannot be written to, a folder cannot be read",
         {{"sub", false, false, TRefusal::NotWritable},
          {"a.txt", false, false, TRefusal::Unreadable},
          {"sub2/deep", false, false, TRefusal::NotWritable}},
         u"The folder: /home/u/Docs\nalready exists, and you cannot write to these folders in it,\nwhere the "
         u"encrypted folder would put its files:\n   sub\n   sub2/deep\nNor can what the encrypted folder "
         u"holds\nreplace this in it:\n   a.txt   (a folder you cannot read)\n\nNothing was decrypted into it."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        ui_->boxes.clear();
        EXPECT_FALSE(merge_can_take(u"/home/u/Docs", row.namesakes));
        ASSERT_EQ(boxes(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, row.text);
        EXPECT_EQ(ui_->boxes[0].title, u"Already Exists:");
    }
    ui_->boxes.clear();
    EXPECT_TRUE(merge_can_take(u"/home/u/Docs", {{"a.txt", true, true, TRefusal::None}}));
    EXPECT_EQ(boxes(), 0u) << "nothing to tell of a folder that can take the merge";
}

// A folder's target that is no folder (a file, a link) is replaced whole: the question never
// says that anything of it is kept.
TEST_F(NamesakeQuestion, ATargetThatIsNoFolderIsAskedAboutAsReplacedWhole) {
    const struct {
        bool is_file;
        std::u16string text;
    } rows[] = {
        {true, u"The file: /home/u/Docs\nalready exists\n\nDo you want to over-write it?"},
        {false, u"The folder: /home/u/Docs\nalready exists\n\nDo you want to over-write it?\n\nWhat is there is "
                u"not a folder: the decrypted folder takes its place (a link goes itself, never what it leads to)."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.is_file);
        ui_->boxes.clear();
        ui_->answers.push_back(mb::IDNO);
        EXPECT_FALSE(agree_to_unpack_over(u"/home/u/Docs", row.is_file));
        ASSERT_EQ(boxes(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, row.text);
    }
}

TEST_F(NamesakeQuestion, AMergeThatReplacesNothingAsksToAdd) {
    ui_->answers.push_back(mb::IDYES);
    EXPECT_TRUE(agree_to_merge_into(u"/home/u/Docs", {}));
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(ui_->boxes[0].text,
              u"The folder: /home/u/Docs\nalready exists\n\nWhat the encrypted folder holds is added "
              u"to it;\nnothing in it is replaced.\n\nDo you want to add it to the folder?");
    EXPECT_EQ(ui_->boxes[0].type & mb::DEFBUTTON2, mb::DEFBUTTON2);
}

} // namespace

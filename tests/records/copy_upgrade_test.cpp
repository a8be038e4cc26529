// Bringing a record file to a template's layout (convert_data) and writing a file's
// records into another's place (copy_data), with the backup copy and its split; each
// failure leaves the files as they were.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/file_faults.h"
#include "records/copy/record_upgrade.h"
#include "tests/records/copy_fixture.h"

namespace {

// Checks how convert_data brings a user's record file to a template's layout and how copy_data
// writes a backup, with an optional split that moves records out of the source. The fixtures build
// small files from the layouts here, and the tests run a call and compare rows or raw bytes. The
// work file NEWFILE.PHF must be gone after success and failure alike. Faults are switched on just
// around a call, so the reading done for the checks is undisturbed.
const std::vector<TColumn> OLD_LAYOUT = {{"NAME", 'A', 10}, {"GONE", 'A', 4}, {"VERSION_NUM", 'N', 0x32}};
const std::vector<TColumn> NEW_LAYOUT = {{"NAME", 'A', 10}, {"ADDED", 'A', 6}, {"VERSION_NUM", 'N', 0x32}};
const std::vector<TColumn> USERS = {{"NAME", 'A', 10}, {"ENV_PW", 'A', 8}, {"TEL_PW", 'A', 8}};

std::vector<int32_t> progress_calls;
bool note_progress(int32_t bytes) {
    progress_calls.push_back(bytes);
    return true;
}

// Refuses to put anything in the place of one file: a destination that may not be replaced.
class TRefusedPlace : public plat::os::TFileFaults {
public:
    // Installs itself as the current faults and keeps the ones it displaced, which the destructor
    // puts back. Such objects must therefore end in the reverse order of their creation, as nested
    // blocks do.
    explicit TRefusedPlace(std::string target)
        : target_(std::move(target)), previous_(plat::os::set_file_faults(this)) {}
    ~TRefusedPlace() override { plat::os::set_file_faults(previous_); }
    // A copy would put previous_ back a second time on its own destruction, while the installed
    // pointer still names the original.
    TRefusedPlace(const TRefusedPlace&) = delete;
    TRefusedPlace& operator=(const TRefusedPlace&) = delete;
    // A nonzero answer refuses the rename. The whole path has to match, so renames to other
    // places, such as NEWFILE.PHF, still go through.
    unsigned before_rename(const std::string&, const std::string& to) override { return to == target_ ? 32 : 0; }

private:
    std::string target_;
    plat::os::TFileFaults* previous_;
};

// Judges the record the file currently holds. Length() is asked before the first character is
// read, since a blank name may have no text behind Str_ptr().
bool starts_with_a(TPhysicalFile& file) {
    TString name;
    return file.record.GetField(name, "NAME", nullptr, 0) && name.Length() > 0 && name.Str_ptr()[0] == u'a';
}

} // namespace

class Upgrade : public CopyTest {
protected:
    void SetUp() override {
        CopyTest::SetUp();
        progress_calls.clear();
        make_file("Profile.phf", OLD_LAYOUT, {{"ann", "g", "1"}, {"bob", "g", "1"}, {"cy", "g", "1"}});
        make_file("template.phf", NEW_LAYOUT, {{"tmpl", "dflt", "2"}});
    }
    // Answers 1 for done, 0 for a failure and -1 for a name that is not a record file's.
    signed char convert(const std::string& dest, const std::string& src) {
        return convert_data(wpath(dest).c_str(), wpath(src).c_str(), nullptr);
    }
    bool exists(const std::string& name) { return std::filesystem::exists(path(name)); }
};

TEST_F(Upgrade, ConvertKeepsTheRecordsInTheTemplatesLayoutAndVersion) {
    // ann keeps her name, takes dflt for ADDED from the template's own record, and her VERSION_NUM
    // goes from 1 to the template's 2.
    ASSERT_EQ(convert("Profile.phf", "template.phf"), 1);
    EXPECT_TRUE(quiet());
    EXPECT_EQ(fields_of("Profile.phf"), (std::vector<std::string>{"NAME", "ADDED", "VERSION_NUM"}));
    EXPECT_EQ(rows_of("Profile.phf", {"NAME", "ADDED", "VERSION_NUM"}),
              (std::vector<TRow>{{"ann", "dflt", "2"}, {"bob", "dflt", "2"}, {"cy", "dflt", "2"}}));
    EXPECT_FALSE(exists("NEWFILE.PHF"));
    EXPECT_EQ(rows_of("template.phf", {"NAME"}), (std::vector<TRow>{{"tmpl"}}));
}

TEST_F(Upgrade, AFileWithoutRecordsBecomesTheTemplate) {
    make_file("Empty.phf", OLD_LAYOUT, {});
    ASSERT_EQ(convert("Empty.phf", "template.phf"), 1);
    EXPECT_EQ(read_bytes(path("Empty.phf")), read_bytes(path("template.phf")));
    EXPECT_FALSE(exists("NEWFILE.PHF"));
}

TEST_F(Upgrade, ConvertOfMissingOrForeignFiles) {
    // Without the .phf suffix, on either side, the answer is -1; a template with the right suffix
    // that does not exist gives 0.
    EXPECT_EQ(convert("Zelvane", "template.phf"), -1);
    EXPECT_EQ(convert("Profile.phf", "template.txt"), -1);
    EXPECT_EQ(convert("Profile.phf", "absent.phf"), 0);
    // No installed copy: a plain copy of the template.
    ASSERT_EQ(convert("History.phf", "template.phf"), 1);
    EXPECT_EQ(read_bytes(path("History.phf")), read_bytes(path("template.phf")));
    EXPECT_TRUE(quiet());
}

TEST_F(Upgrade, AStaleWorkFileIsNeverTakenForTheData) {
    write_bytes(path("NEWFILE.PHF"), {'s', 't', 'a', 'l', 'e'});
    ASSERT_EQ(convert("Profile.phf", "template.phf"), 1);
    EXPECT_EQ(rows_of("Profile.phf", {"NAME"}), (std::vector<TRow>{{"ann"}, {"bob"}, {"cy"}}));
    EXPECT_FALSE(exists("NEWFILE.PHF"));
}

TEST_F(Upgrade, EveryFailedConvertLeavesTheUsersFileAsItWas) {
    const auto before = read_bytes(path("Profile.phf"));
    {
        // The work copy of the template cannot be written.
        plat::os::TFailingFiles faults;
        faults.disk_full_after(100, "NEWFILE");
        EXPECT_EQ(convert("Profile.phf", "template.phf"), 0);
    }
    EXPECT_TRUE(reported(u"Cannot write to file: "));
    EXPECT_EQ(read_bytes(path("Profile.phf")), before);
    {
        // The disk fills while the converted file is written in the old one's place.
        plat::os::TFailingFiles faults;
        // Matches the temporary name used beside Profile.phf, so NEWFILE.PHF is written in full
        // and the limit strikes only at the last copy.
        faults.disk_full_after(100, ".Profile.phf.");
        EXPECT_EQ(convert("Profile.phf", "template.phf"), 0);
    }
    EXPECT_TRUE(reported(u"Cannot write to file: " + wpath("Profile.phf")));
    EXPECT_EQ(read_bytes(path("Profile.phf")), before);
    EXPECT_FALSE(exists("NEWFILE.PHF"));
    {
        // The converted file is complete but may not take the old one's place.
        TRefusedPlace refused(path("Profile.phf"));
        EXPECT_EQ(convert("Profile.phf", "template.phf"), 0);
    }
    EXPECT_TRUE(reported(std::u16string(IN_USE) + wpath("NEWFILE.PHF") + u")"));
    EXPECT_EQ(read_bytes(path("Profile.phf")), before);
    EXPECT_FALSE(exists("NEWFILE.PHF"));
    {
        // The template is copied, but the converted records do not fit on the disk.
        plat::os::TFailingFiles faults;
        // The template itself fits, and 10 bytes more are not enough for the records. The words
        // shown then begin with Cannot save, where the failed template copy above began with
        // Cannot write.
        faults.disk_full_after(read_bytes(path("template.phf")).size() + 10, "NEWFILE");
        EXPECT_EQ(convert("Profile.phf", "template.phf"), 0);
    }
    const auto full = texts();
    ASSERT_FALSE(full.empty());
    EXPECT_TRUE(full[0].starts_with(u"Cannot save to file: " + wpath("NEWFILE.PHF")));
    EXPECT_EQ(read_bytes(path("Profile.phf")), before);
    EXPECT_FALSE(exists("NEWFILE.PHF"));

    // A user's file damaged from its second record on: the old file stays.
    {
        auto damaged = before;
        TPhysicalFile f(wpath("Profile.phf").c_str(), 'I');
        // Offset of the second record: where the first one starts plus one record size. Everything
        // from there on becomes 0x55, so ann stays readable and the damage is met only after a
        // good record.
        const size_t second = static_cast<size_t>(f.FirstRecord()) + f.record.RecordSize();
        f.Close();
        for (size_t i = second; i < damaged.size(); ++i)
            damaged[i] = 0x55;
        write_bytes(path("Profile.phf"), damaged);
        EXPECT_EQ(convert("Profile.phf", "template.phf"), 0);
        const auto told = texts();
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told.back().find(u"had some damaged records"), std::u16string::npos);
        EXPECT_EQ(read_bytes(path("Profile.phf")), damaged);
        EXPECT_FALSE(exists("NEWFILE.PHF"));
        write_bytes(path("Profile.phf"), before);
    }

    // A record the copy had to leave out: the old file stays.
    make_file("template.phf", {{"NAME", 'N', 0x30}, {"VERSION_NUM", 'N', 0x32}}, {{"0", "2"}});
    // NAME is a number in this template while the user's names are words like ann, so they cannot
    // be converted; the old file is kept rather than replaced by one that lacks records.
    EXPECT_EQ(convert("Profile.phf", "template.phf"), 0);
    const auto shown = texts();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find(u"had some damaged records"), std::u16string::npos);
    EXPECT_EQ(read_bytes(path("Profile.phf")), before);
    EXPECT_FALSE(exists("NEWFILE.PHF"));
}

class BackupCopy : public CopyTest {
protected:
    void SetUp() override {
        CopyTest::SetUp();
        progress_calls.clear();
        // ann's fourth value has no column, and make_file drops it. The two marker spellings on
        // bob and the plain texts on the others let the tests tell markers from real values.
        make_file("users.phf", USERS,
                  {{"ann", "secret", "1234", ""}, {"bob", "**NV**", "~~NV~~"}, {"al", "", "x"}, {"cy", "p", ""}});
        make_file("backup.phf", {{"OTHER", 'A', 4}}, {{"old"}});
    }
    signed char copy(char mode, bool (*keep)(TPhysicalFile&), bool split, TCopyProgress progress = nullptr) {
        return copy_data(wpath("backup.phf").c_str(), wpath("users.phf").c_str(), mode, progress, keep, split);
    }
};

TEST_F(BackupCopy, ModeBKeepsOnlyTheNoValueMarkerOfEachPassword) {
    ASSERT_EQ(copy('B', nullptr, false, note_progress), 1);
    EXPECT_TRUE(quiet());
    EXPECT_EQ(fields_of("backup.phf"), (std::vector<std::string>{"NAME", "ENV_PW", "TEL_PW"}));
    // bob's **NV** and ~~NV~~ both come out as ~~NV~~, while secret, 1234, x and p are blanked.
    EXPECT_EQ(rows_of("backup.phf", {"NAME", "ENV_PW", "TEL_PW"}),
              (std::vector<TRow>{{"ann", "", ""}, {"bob", "~~NV~~", "~~NV~~"}, {"al", "", ""}, {"cy", "", ""}}));
    EXPECT_EQ(progress_calls, (std::vector<int32_t>{static_cast<int32_t>(read_bytes(path("users.phf")).size())}));
    // The source keeps its passwords.
    EXPECT_EQ(rows_of("users.phf", {"ENV_PW"}).front(), TRow{"secret"});
    EXPECT_FALSE(std::filesystem::exists(path("NEWFILE.PHF")));
}

TEST_F(BackupCopy, TheSplitMovesTheAcceptedRecords) {
    ASSERT_EQ(copy('B', starts_with_a, true), 1);
    EXPECT_TRUE(quiet());
    EXPECT_EQ(rows_of("backup.phf", {"NAME"}), (std::vector<TRow>{{"ann"}, {"al"}}));
    // The records that stay keep their text: bob's **NV** is as it was, since the marker rewriting
    // applies only to the backup.
    EXPECT_EQ(rows_of("users.phf", {"NAME", "ENV_PW"}), (std::vector<TRow>{{"bob", "**NV**"}, {"cy", "p"}}));
    EXPECT_FALSE(std::filesystem::exists(path("NEWFILE.PHF")));
    EXPECT_EQ(copy_recorD, nullptr);
}

TEST_F(BackupCopy, OtherModesConvertIntoTheDestinationsLayout) {
    make_file("backup.phf", {{"NAME", 'A', 10}, {"NOTE", 'A', 6}, {"VERSION_NUM", 'N', 0x32}},
              {{"first", "dflt", "3"}, {"second", "", "3"}});
    // The accepted rows get NOTE and VERSION_NUM from the destination's first record (dflt, 3),
    // and the old rows first and second vanish. Without the split all four users stay in the
    // source.
    ASSERT_EQ(copy('C', starts_with_a, false), 1);
    EXPECT_EQ(rows_of("backup.phf", {"NAME", "NOTE", "VERSION_NUM"}),
              (std::vector<TRow>{{"ann", "dflt", "3"}, {"al", "dflt", "3"}}));
    EXPECT_EQ(rows_of("users.phf", {"NAME"}).size(), 4u);
    EXPECT_TRUE(quiet());
}

TEST_F(BackupCopy, MissingForeignAndFailedCopiesChangeNothing) {
    EXPECT_EQ(copy_data(wpath("backup.phf").c_str(), wpath("absent.phf").c_str(), 'B', nullptr, nullptr, false), 0);
    EXPECT_EQ(copy_data(wpath("backup.txt").c_str(), wpath("users.phf").c_str(), 'B', nullptr, nullptr, false), -1);
    EXPECT_TRUE(reported(u"is not a physical file"));

    const auto backup = read_bytes(path("backup.phf"));
    const auto users = read_bytes(path("users.phf"));
    {
        plat::os::TFailingFiles faults;
        // The split is requested too, so this shows that users.phf is not shortened before the
        // backup is in place.
        faults.disk_full_after(10, ".backup.phf.");
        EXPECT_EQ(copy('B', starts_with_a, true), 0);
    }
    EXPECT_TRUE(reported(u"Cannot write to file: " + wpath("backup.phf")));
    EXPECT_EQ(read_bytes(path("backup.phf")), backup);
    EXPECT_EQ(read_bytes(path("users.phf")), users);
    {
        // The work file's header does not fit on the disk.
        plat::os::TFailingFiles faults;
        faults.disk_full_after(10, "NEWFILE");
        EXPECT_EQ(copy('B', starts_with_a, true), 0);
    }
    const auto no_room = texts();
    ASSERT_FALSE(no_room.empty());
    EXPECT_EQ(no_room.back(), CHK_MEDIA);
    EXPECT_FALSE(std::filesystem::exists(path("NEWFILE.PHF")));
    EXPECT_EQ(read_bytes(path("backup.phf")), backup);
    {
        TRefusedPlace refused(path("backup.phf"));
        EXPECT_EQ(copy('B', starts_with_a, true), 0);
    }
    // copy_data2() marks the placing of the backup, copy_data3() in the cases below that of the
    // source, so the text tells which file was refused.
    EXPECT_TRUE(reported(u"Cannot delete the file:\n   " + wpath("backup.phf") + u"\n   in function copy_data2()"));
    EXPECT_EQ(read_bytes(path("backup.phf")), backup);
    EXPECT_EQ(read_bytes(path("users.phf")), users);
    EXPECT_FALSE(std::filesystem::exists(path("NEWFILE.PHF")));

    // The split's new source cannot take the old one's place: the copy is made, the source
    // keeps every record.
    const struct {
        const char* what;
        // A TRefusedPlace registers its own address, so it must not move: a unique_ptr passes on
        // the pointer alone. Deleting it through TFileFaults still runs its destructor, which is
        // an override, and the former faults return.
        std::function<std::unique_ptr<plat::os::TFileFaults>()> arm;
        std::u16string shown;
    } split_cases[] = {
        {"full disk",
         [] {
             auto f = std::make_unique<plat::os::TFailingFiles>();
             f->disk_full_after(10, ".users.phf.");
             return std::unique_ptr<plat::os::TFileFaults>(std::move(f));
         },
         u"Cannot write to file: " + wpath("users.phf")},
        {"refused place",
         [this] { return std::unique_ptr<plat::os::TFileFaults>(std::make_unique<TRefusedPlace>(path("users.phf"))); },
         u"in function copy_data3()"},
    };
    for (const auto& c : split_cases) {
        {
            const auto faults = c.arm();
            EXPECT_EQ(copy('B', starts_with_a, true), 0) << c.what;
        }
        EXPECT_TRUE(reported(c.shown)) << c.what;
        EXPECT_EQ(read_bytes(path("users.phf")), users) << c.what;
        // ann and al are now in both files: a split that fails halfway repeats records and loses
        // none, and answers 0 although the backup was made.
        EXPECT_EQ(rows_of("backup.phf", {"NAME"}), (std::vector<TRow>{{"ann"}, {"al"}})) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path("NEWFILE.PHF"))) << c.what;
    }
}

// The settings record: its bindings, reading and writing, and the stored password form.

#include <vector>

#include "crypto/scrambler/settings_scrambler.h"
#include "tests/app/app_fixture.h"

namespace {

// Checks how settings pass between a record file and the program's global variables, and what the
// user is told when that fails. A typical test writes a record with make_perm, binds and reads it
// with read_perm, then changes the globals and saves; restart comes before the next read, so that
// the values must come from the file and not from memory. The table of bindings and the shortened
// layouts serve the tests of the links. The last two tests need no record.
struct TBinding {
    const char* field;
    const void* variable;
};

// The settings fields and their variables, in the order they are bound.
const std::vector<TBinding>& bindings() {
    // The order counts: the missing-field test expects the entries before the missing one to be
    // linked and the rest not. Without IDLE_TIME, at index 7, the first seven are linked and the
    // other fifteen are not.
    static const std::vector<TBinding> all = {
        {"VERSE_ORDER", &VERSE_order},
        {"EN_MASTER_PW", &EN_master_pw},
        {"ENCRYPT_TYPE", &ENCRYPT_type},
        {"OVER_WRITE", &OVER_write},
        {"O_W_ZVE", &OVER_write_zve},
        {"ENCRYPT_FNAM", &RANDOM_fname},
        {"ENCRYPT_DNAM", &RANDOM_dir_name},
        {"IDLE_TIME", &IDLE_time},
        {"FILE_IDLE", &FILE_idle},
        {"ERASE_PASSES", &ERASE_passes},
        {"LAST_BACKUP", &LAST_backup},
        {"BACKUP_DRIVE", &BACKUP_drive},
        {"BACKUP_FOLDR", &BACKUP_folder},
        {"FOLDER_DATE", &FOLDER_date},
        {"KEYSBACKEDUP", &KEYS_backed_up},
        {"OPEN_FILE", &OPEN_file},
        {"ORIGINALPATH", &ORIGINAL_path},
        {"START_VIEW", &START_view},
        {"RE_TYPE", &RE_type},
        {"PW_BKEY", &PW_bkey},
        {"TEMP_FILE", &TEMP_file},
        {"EXTRA_FOLDER", &EXTRA_folder},
    };
    return all;
}

// Gives the bare address a field is bound to, or null for one not bound, so tests compare which
// variable it is and not its value.
const void* linked(const char* field) { return zelvane_perM.file.record.LinkedTo(field); }

// Keeps the order of the remaining fields. The name is compared as text, not as a pointer; one
// that matches no field gives the whole layout.
std::vector<TFieldSpec> layout_without(const char* field) {
    std::vector<TFieldSpec> fields;
    for (const TFieldSpec& f : settings_layout())
        if (std::string(f.name) != field)
            fields.push_back(f);
    return fields;
}

} // namespace

TEST_F(AppRecordsTest, ReadPermBindsEveryFieldToItsVariableAndNamesTheFile) {
    make_perm();
    // A false name stands in the buffer before the read, which must succeed all the same. The copy
    // ends with the string's 7 characters and adds no terminator.
    std::u16string(u"garbage").copy(perm_namE, 8);
    ASSERT_TRUE(read_perm());
    EXPECT_TRUE(quiet());
    EXPECT_EQ(std::u16string(filE[0]), u"Zelvane.phf");
    for (const TBinding& b : bindings())
        EXPECT_EQ(linked(b.field), b.variable) << b.field;
    // The loop above sees just the fields of the table; this also catches a field of the layout
    // that is bound to nothing.
    EXPECT_TRUE(zelvane_perM.file.record.AllLinked());
    EXPECT_EQ(zelvane_perM.file.FileMode(), 'U');
}

TEST_F(AppRecordsTest, AMissingFieldStopsTheBindingThereAndTheReadFails) {
    const auto& all = bindings();
    for (size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(all[k].field);
        // Each round begins afresh and without a file, so that links and a record from the round
        // before cannot pass for those of this one.
        restart();
        std::filesystem::remove(path("Zelvane.phf"));
        make_perm(layout_without(all[k].field));
        EXPECT_FALSE(read_perm());
        // Kept in a variable because texts() hands over what was shown since its last call; a
        // second call would not give the same messages.
        auto shown = texts();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), u"Missing fields in PERM file:\n " + wpath("Zelvane.phf"));
        for (size_t j = 0; j < all.size(); ++j)
            EXPECT_EQ(linked(all[j].field) != nullptr, j < k) << all[j].field;
    }
}

TEST_F(AppRecordsTest, ReadPermRefusesWhatTheStoreRefuses) {
    std::vector<TFieldSpec> extra(settings_layout().begin(), settings_layout().end());
    extra.push_back({"SPARE", 'A', 0, 4});
    struct Case {
        const char* what;
        std::vector<TFieldSpec> layout; // empty: no settings file
        const char* version;
        std::u16string report;
    };
    const std::u16string file = wpath("Zelvane.phf");
    // The reports are compared as whole texts, and the versions in them have three decimals:
    // "1.04" is shown as 1.040.
    const std::vector<Case> cases = {
        // Asked for under the program's own name, "Zelvane.phf" in any case would do.
        {"no settings file", {}, "1.05", u"Cannot open PERM file: " + wpath("zelvane.phf")},
        {"an extra field", extra, "1.05", u"Extra fields in PERM file:\n " + file},
        {"the previous version",
         {settings_layout().begin(), settings_layout().end()},
         "1.04",
         u"Update version# in PERM file:\n   " + file + u"\nIs: 1.040 but should be: 1.050"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        std::filesystem::remove(path("Zelvane.phf"));
        if (!c.layout.empty())
            make_perm(c.layout, c.version);
        EXPECT_FALSE(read_perm());
        EXPECT_TRUE(reported(c.report));
    }
}

TEST_F(AppRecordsTest, EachBuildExpectsItsOwnVersion) {
    EXPECT_STREQ(PROG_version(), "1.05");
    set_build_variant(TBuildVariant::installer);
    EXPECT_STREQ(PROG_version(), "1.04");
    // Set back before the record is made and read, since the last check wants the main program's
    // version as the expected one.
    set_build_variant(TBuildVariant::main_program);
    make_perm();
    ASSERT_TRUE(read_perm());
    EXPECT_STREQ(zelvane_perM.expected_version, "1.05");
}

TEST_F(AppRecordsTest, SavedSettingsAreReadBack) {
    make_perm();
    ASSERT_TRUE(read_perm());
    IDLE_time = 45;
    EXTRA_folder = u"/home/ann/copies";
    BACKUP_folder[2] = u"/media/stick";
    START_view = 1765790000LL;
    ASSERT_TRUE(save_zelvane_perm());
    restart();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(IDLE_time, 45);
    EXPECT_EQ(str(EXTRA_folder), u"/home/ann/copies");
    EXPECT_EQ(str(BACKUP_folder[2]), u"/media/stick");
    EXPECT_EQ(START_view, 1765790000LL);
    // Still one record: the save replaced the one that was read and did not add another.
    EXPECT_EQ(zelvane_perM.file.NumRecs("test"), 1);
    EXPECT_TRUE(quiet());
}

// Started from a folder in temporary space, the program keeps its settings there read-only:
// the first save tells the user in words what is not kept and where to start the program
// instead, where a debugging report stood; the saves after it fail without a word more, but
// one whose failure ends what the user does.
TEST_F(AppRecordsTest, SettingsInTemporarySpaceAreNotSavedAndTheUserIsToldOnceWhy) {
    std::filesystem::create_directory(path("temp"));
    TString file = tpath("temp/Zelvane.phf");
    ASSERT_TRUE(write_settings_record(file, settings_layout(), "1.05"));
    exe_namE = tpath("temp/zelvane");
    // The program works in its own folder.
    std::filesystem::current_path(path("temp"));
    ASSERT_TRUE(read_perm());
    // 'I' is the read-only mode; a settings file in an ordinary folder ends up in 'U', as the
    // first test shows.
    ASSERT_EQ(zelvane_perM.file.FileMode(), 'I');
    EXPECT_TRUE(quiet());
    const int idle = IDLE_time;
    // Differs from the stored value, so that the read after the restart can tell whether a save
    // reached the file.
    IDLE_time = idle + 5;
    EXPECT_FALSE(save_zelvane_perm());
    EXPECT_FALSE(save_zelvane_perm());
    const std::u16string told = u"Data Zelvane was started from a folder in temporary space:\n   " + wpath("temp/") +
                                u"\nIts settings there are read-only: a new master password, the idle time and the"
                                u" other settings are not saved.\nCopy the program's folder to a folder outside"
                                u" temporary space (in your home folder, say) and start it from there.";
    // Two saves have failed by now, yet there is one message: the second was silent.
    EXPECT_EQ(texts(), std::vector<std::u16string>{told});
    // A write whose failure ends what the user does tells it again, with what it ends.
    EXPECT_FALSE(save_zelvane_perm(u"It ends."));
    EXPECT_EQ(texts(), std::vector<std::u16string>{told + u"\nIt ends."});
    restart();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(IDLE_time, idle);
    EXPECT_TRUE(quiet());
    // The working folder belongs to the whole process, so it is moved out of temp for whatever
    // runs next.
    std::filesystem::current_path(path(""));
}

TEST_F(AppRecordsTest, NoPermBackupLeavesTheArchiveMarkClearAndTheSettingsRead) {
    make_perm();
    ASSERT_TRUE(read_perm());
    VERSE_order[1] = 7;
    // With the 7 in the file as well, the value must hold whether no_perm_backup leaves the
    // variables alone or reads the record again.
    ASSERT_TRUE(save_zelvane_perm());
    // Set by hand, so that a clear mark below can only come from no_perm_backup.
    set_archive_mark("Zelvane.phf");
    ASSERT_TRUE(no_perm_backup());
    EXPECT_FALSE(archive_mark("Zelvane.phf"));
    EXPECT_EQ(zelvane_perM.file.FileMode(), 'U');
    EXPECT_EQ(VERSE_order[1], 7);
    EXPECT_TRUE(quiet());
}

TEST_F(AppRecordsTest, SetupPermNamesTheSettingsFileOfAProgramPath) {
    // The folder and extension go, the first letter becomes a capital and the rest small:
    // SETUP.EXE gives Setup.phf. The last name has 21 characters, 25 with ".phf"; the first 17
    // stay, so the extension is lost.
    const std::vector<std::pair<const char16_t*, std::u16string>> cases = {
        {u"/opt/zelvane/zelvane", u"Zelvane.phf"},
        {u"/opt/Setup/SETUP.EXE", u"Setup.phf"},
        {u"/x/averyveryverylongname", u"Averyveryverylong"},
    };
    for (const auto& [program, name] : cases) {
        setup_perm(program);
        EXPECT_EQ(std::u16string(filE[0]), name) << to_utf8(program);
    }
    // Looked at after the overlong name, which must not have spilled into the entries behind it.
    EXPECT_EQ(std::u16string(filE[1]), u"Profile.phf");
    EXPECT_EQ(std::u16string(filE[2]), u"History.phf");
    EXPECT_EQ(std::u16string(filE[3]), u"*");
}

TEST_F(AppRecordsTest, ScrambledPasswordsAreStoredInBrackets) {
    ASSERT_TRUE(verify(SCRAMBLER_SELF_KEY, SCRAMBLER_SELF_CHECK));
    for (const char16_t* plain : {u"mail-pw 42", u"x", u""}) {
        TString in(plain);
        TString stored;
        encode_pw(stored, in);
        const std::u16string s = str(stored);
        // The brackets add two characters and the scrambling none: "mail-pw 42" has 10 and is
        // stored in 12, and an empty password becomes "()".
        ASSERT_EQ(s.size(), in.Length() + 2u) << to_utf8(plain);
        EXPECT_EQ(s.front(), u'(');
        EXPECT_EQ(s.back(), u')');
        // An empty text has nothing to differ in, and a single character might be scrambled to
        // itself, so only longer ones must look different.
        if (in.Length() > 1) {
            EXPECT_NE(s.substr(1, s.size() - 2), std::u16string(plain));
        }
        TString back;
        decode_pw(back, stored);
        EXPECT_EQ(str(back), std::u16string(plain));
    }
}

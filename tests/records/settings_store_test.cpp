// The settings store: reading with its Y/N/E results and reports, saving, the name helpers.

#include "records/settings/perm_vars.h"
#include "records/settings/version_probe.h"
#include "tests/records/settings_fixture.h"

namespace {

class TTestPerm : public TPermVarsBase {
public:
    TTestPerm() { expected_version = "1.05"; }
    bool LinkVars(TLinkAction) override {
        bool ok = file.LinkVar(name, "NAME", NO_SCREEN_FIELD, nullptr, nullptr);
        if (bind_count)
            ok = file.LinkVar(count, "COUNT", NO_SCREEN_FIELD) && ok;
        return ok;
    }
    TString name;
    int count = 0;
    bool bind_count = true;
};

const char16_t* const PROGRAM = u"/opt/zelvane/zelvane";

} // namespace

TEST_F(SettingsTest, ReadFindsTheProgramsFileInTheWorkingFolderAndReadsIt) {
    make_settings(path("Zelvane.phf"), {});
    TTestPerm perm;
    ASSERT_TRUE(perm.Read(PROGRAM, 0, true));
    EXPECT_TRUE(quiet());
    EXPECT_EQ(str(perm.name), u"Ann");
    EXPECT_EQ(perm.count, 7);
    EXPECT_FLOAT_EQ(perm.VERSION_NUM, 1.05f);
    EXPECT_EQ(perm.file.FileMode(), 'U');
}

TEST_F(SettingsTest, ReadPermResultsAndStrictReports) {
    struct Case {
        const char* what;
        TFields fields;
        bool strict;
        TLinkAction action;
        char result;
        std::u16string report; // empty: no box
    };
    TFields missing;
    missing.with_count = false;
    TFields extra;
    extra.with_extra = true;
    TFields old_version;
    old_version.version = 1.04f;
    TFields no_record;
    no_record.with_record = false;
    const std::u16string file = wpath("Zelvane.phf");
    const std::vector<Case> cases = {
        {"accepted", {}, true, 0, 'Y', u""},
        {"missing field", missing, true, 0, 'E', u"Missing fields in PERM file:\n " + file},
        {"missing field, lenient", missing, false, 0, 'E', u""},
        {"extra field", extra, true, 0, 'E', u"Extra fields in PERM file:\n " + file},
        {"extra field, server read", extra, true, 1, 'Y', u""},
        {"extra field, lenient", extra, false, 0, 'Y', u""},
        {"old version", old_version, true, 0, 'E',
         u"Update version# in PERM file:\n   " + file + u"\nIs: 1.040 but should be: 1.050"},
        {"old version, lenient", old_version, false, 0, 'Y', u""},
        {"no record", no_record, true, 0, 'N', u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("Zelvane.phf"));
        make_settings(path("Zelvane.phf"), c.fields);
        TTestPerm perm;
        perm.strict = c.strict;
        EXPECT_EQ(perm.ReadPerm(file.c_str(), c.action), c.result);
        auto shown = texts();
        if (c.report.empty()) {
            // A lenient read of a missing field still hears from the binding itself.
            for (const auto& t : shown)
                EXPECT_EQ(t.find(u"PERM file"), std::u16string::npos) << to_utf8(t);
        } else {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), c.report);
        }
    }
}

TEST_F(SettingsTest, AMissingFileIsNotOpenedAndAStrictReadSaysSo) {
    TTestPerm perm;
    EXPECT_FALSE(perm.Read(PROGRAM, 0, true));
    EXPECT_TRUE(reported(u"Cannot open PERM file: " + wpath("zelvane.phf")));
    perm.strict = false;
    EXPECT_EQ(perm.ReadPerm(wpath("zelvane.phf").c_str(), 0), 'N');
    EXPECT_TRUE(quiet());
}

TEST_F(SettingsTest, AMissingProgramPathIsReported) {
    TTestPerm perm;
    EXPECT_FALSE(perm.Read(u"", 0, true));
    EXPECT_TRUE(reported(u"Global EXE name not initialized"));
}

TEST_F(SettingsTest, SaveWritesTheChangedVariablesBack) {
    make_settings(path("Zelvane.phf"), {});
    {
        TTestPerm perm;
        ASSERT_TRUE(perm.Read(PROGRAM, 0, true));
        perm.name = u"Bob";
        perm.count = 42;
        EXPECT_TRUE(perm.Save());
    }
    TTestPerm again;
    ASSERT_TRUE(again.Read(PROGRAM, 0, true));
    EXPECT_EQ(str(again.name), u"Bob");
    EXPECT_EQ(again.count, 42);
    EXPECT_EQ(again.file.NumRecs("test"), 1);
    EXPECT_TRUE(quiet());
}

TEST_F(SettingsTest, SettingsBelowATempFolderAreOnlyRead) {
    std::filesystem::create_directory(path("Temp"));
    make_settings(path("Temp/Zelvane.phf"), {});
    TTestPerm perm;
    perm.strict = true;
    ASSERT_EQ(perm.ReadPerm(wpath("Temp/Zelvane.phf").c_str(), 0), 'Y');
    EXPECT_EQ(perm.file.FileMode(), 'I');
    perm.name = u"Changed";
    EXPECT_FALSE(perm.Save());
    EXPECT_TRUE(reported(u"is input-only in TPF:Update()"));
}

TEST_F(SettingsTest, OnlyTemporarySpaceOrAFolderNamedTempMakesSettingsReadOnly) {
    const struct {
        std::string at;
        bool temp;
    } cases[] = {
        {"/tmp/Zelvane.phf", true},           {"/tmp/deeper/Zelvane.phf", true},
        {path("TEMP/a/Zelvane.phf"), true},   {path("temp/Zelvane.phf"), true},
        {path("attempt/Zelvane.phf"), false}, {path("my_temp_files/Zelvane.phf"), false},
        {path("Temperature.phf"), false},     {"/tmpfiles/Zelvane.phf", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(in_temp_folder(TString(widen(c.at).c_str())), c.temp) << c.at;
}

TEST_F(SettingsTest, ReadSetupPermAndVersionNumReachTheSameFileWhateverItsCase) {
    make_settings(path("Zelvane.phf"), {});
    char16_t name[18] = {};
    setup_perm(name, PROGRAM);
    EXPECT_EQ(std::u16string(name), u"Zelvane.phf");
    EXPECT_TRUE(std::filesystem::exists(path(to_utf8(name))));

    TTestPerm perm;
    ASSERT_TRUE(perm.Read(PROGRAM, 0, true));
    EXPECT_EQ(str(perm.file.Name()), wpath("Zelvane.phf"));
    perm.file.Close();

    EXPECT_FLOAT_EQ(version_num(wpath("zelvane").c_str()), 1.05f);
    EXPECT_TRUE(quiet());

    // The installer's manifest keeps its capitals.
    make_settings(path("SETUP.PHF"), {});
    EXPECT_FLOAT_EQ(version_num(wpath("setup").c_str()), 1.05f);
}

TEST_F(SettingsTest, TwoFilesDifferingOnlyInCaseAreAnErrorNamingBoth) {
    make_settings(path("Zelvane.phf"), {});
    make_settings(path("ZELVANE.phf"), {});
    TTestPerm perm;
    EXPECT_FALSE(perm.Read(PROGRAM, 0, true));
    const auto shown = texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(u"Zelvane.phf"), std::u16string::npos);
    EXPECT_NE(shown[0].find(u"ZELVANE.phf"), std::u16string::npos);
    EXPECT_FLOAT_EQ(version_num(wpath("zelvane").c_str()), 0.0f);
}

TEST_F(SettingsTest, TheInstallerReadsTheSettingsBesideTheGivenPathWithoutAVersionCheck) {
    std::filesystem::create_directory(path("pkg"));
    TFields old_version;
    old_version.version = 0.9f;
    make_settings(path("pkg/SETUP.PHF"), old_version);
    set_build_variant(TBuildVariant::installer);
    TTestPerm perm;
    EXPECT_TRUE(perm.Read(wpath("pkg/setup").c_str(), 0, true));
    EXPECT_FLOAT_EQ(perm.VERSION_NUM, 0.9f);
    EXPECT_TRUE(quiet());
}

TEST(SettingsNames, SetPermName) {
    const struct {
        const char16_t* program;
        const char16_t* settings;
    } cases[] = {
        {u"/opt/zelvane/zelvane", u"/opt/zelvane/zelvane.phf"},
        {u"/opt/x/PROG.EXE", u"/opt/x/PROG.phf"},
        {u"/opt/x/prog.exe", u"/opt/x/prog.phf"},
        {u"/opt/x/prog.phf", u"/opt/x/prog.phf"},
        {u"/opt/x/prog.dat", u"/opt/x/prog.phf"},
        {u"a.ex", u"a.ex"},
        {u"/v.1/zv", u"/v.1/zv.phf"},
    };
    for (const auto& c : cases) {
        TString out;
        set_perm_name(out, c.program);
        EXPECT_EQ(str(out), c.settings) << to_utf8(c.program);
    }
}

TEST(SettingsNames, SetupPermCapitalisesOnlyTheFirstLetterAndCutsToTheBuffer) {
    char16_t name[18] = {};
    setup_perm(name, u"/X/SETUP.EXE");
    EXPECT_EQ(std::u16string(name), u"Setup.phf");
    setup_perm(name, u"/x/averyverylongprogramname");
    EXPECT_EQ(std::u16string(name), u"Averyverylongprog");
}

TEST(SettingsNames, IsClientComparesTheFirstTwoCharacters) {
    const struct {
        const char16_t* settings;
        const char16_t* local;
        bool client;
    } cases[] = {
        {u"C:\\prog\\z.phf", u"%HOMEPATH%\\z.phf", false},
        {u"E:\\z.phf", u"D:\\z.phf", true},
        {u"C:\\z.phf", u"c:\\z.phf", true},
        {u"C:\\a.phf", u"C:\\b\\a.phf", false},
        {u"", u"D:\\z.phf", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_client(TString(c.settings), TString(c.local)), c.client) << to_utf8(c.settings);
}

TEST(SettingsNames, IsBetaMarksVersionsBelowOne) {
    TString beta(u"0.95");
    EXPECT_TRUE(is_beta(beta));
    EXPECT_EQ(str(beta), u"0.95 Beta");
    TString release(u"1.0");
    EXPECT_FALSE(is_beta(release));
    EXPECT_EQ(str(release), u"1.0");
}

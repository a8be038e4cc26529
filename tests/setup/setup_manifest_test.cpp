// The package manifest as the installer reads it: every field bound, nothing more.

#include "setup/copy/setup_manifest.h"
#include "tests/setup/setup_fixture.h"

namespace {

// Writes small SETUP.PHF files and reads them back through setup_perM into the installer's
// globals. FIELDS describes the full layout; write_manifest builds a record file from it, with one
// field dropped or added on request, and read loads that file. A complete manifest must fill the
// globals, while a missing field, an extra one or a missing file must make the read fail with its
// own report.
struct TManifestField {
    const char* name;
    char type;
    int elements;
    uint8_t size;
};

// Entries with 3 elements are lists and match the three names and codes that write_manifest adds;
// those with 0 are single values.
const std::vector<TManifestField> FIELDS = {
    {"VERSION_NUM", 'N', 0, 0x32}, {"NUM_DISKS", 'N', 0, 0x20},   {"DISK_TYPE", 'A', 0, 1},
    {"FILE_NAME", 'a', 3, 255},    {"FILE_PARITY", 'n', 3, 0x60},
};

} // namespace

class SetupManifest : public SetupTest {
protected:
    // A manifest of two entries, without the field `leave_out`, with an extra field when asked.
    void write_manifest(const char* leave_out, bool extra) {
        TRecord layout;
        std::vector<TManifestField> fields;
        for (const TManifestField& f : FIELDS)
            if (!leave_out || std::string(f.name) != leave_out)
                fields.push_back(f);
        if (extra)
            fields.push_back({"CHECKSUM", 'N', 0, 0x60});
        layout.Setup(static_cast<int>(fields.size()), 0, 3);
        // An ASSERT here leaves only write_manifest, not the test that called it.
        for (const TManifestField& f : fields)
            ASSERT_TRUE(layout.AddField(f.name, f.type, f.elements, f.size));
        TPhysicalFile out;
        TString name(wpath("SETUP.PHF").c_str());
        ASSERT_TRUE(out.Create(layout, 1, name, nullptr));
        float version = 1.42f;
        short disks = 0;
        char type = 'U';
        TListN<TString> names("names");
        TListN<int> codes("codes");
        names.Add(u"zelvane");
        names.Add(u"Help");
        names.Add(u"");
        codes.Add(0x1234);
        // 0x10001 is 65537, one more than 16 bits can hold plus one, so a code cut to 16 bits
        // would read back as 1 and be noticed.
        codes.Add(0x10001);
        codes.Add(0);
        out.record.Init();
        out.LinkVar(version, "VERSION_NUM", NO_SCREEN_FIELD);
        out.LinkVar(disks, "NUM_DISKS", NO_SCREEN_FIELD);
        out.LinkVar(type, "DISK_TYPE", NO_SCREEN_FIELD, nullptr);
        out.LinkVar(names, "FILE_NAME", NO_SCREEN_FIELD);
        out.LinkVar(codes, "FILE_PARITY", NO_SCREEN_FIELD);
        ASSERT_TRUE(out.Write());
        out.Close();
    }
    // The file is closed on both sides of the read, so the next case can remove and rewrite it.
    // The result is kept first, as the last Close comes before the return.
    bool read() {
        setup_perM.file.Close();
        const bool ok = setup_perM.Read(manifest_path(wpath("setup").c_str()).Str_ptr(), 0, true);
        setup_perM.file.Close();
        return ok;
    }
};

TEST_F(SetupManifest, ReadsEveryField) {
    write_manifest(nullptr, false);
    // A value that differs from the file's 0 shows that the read really sets it.
    NUM_disks = 9;
    ASSERT_TRUE(read());
    EXPECT_EQ(NUM_disks, 0);
    EXPECT_EQ(SU_DISK_type, 'U');
    EXPECT_EQ(str(FILE_name[1]), u"zelvane");
    EXPECT_EQ(str(FILE_name[2]), u"Help");
    EXPECT_TRUE(FILE_name[3].IsEmpty());
    EXPECT_EQ(FILE_parity[1], 0x1234);
    EXPECT_EQ(FILE_parity[2], 0x10001);
    EXPECT_TRUE(quiet());
}

TEST_F(SetupManifest, AMissingOrExtraFieldIsRefused) {
    struct TCase {
        const char* leave_out;
        bool extra;
        std::u16string report;
    };
    const std::vector<TCase> cases = {
        {"FILE_PARITY", false, u"Missing fields in PERM file:\n " + wpath("SETUP.PHF")},
        {"NUM_DISKS", false, u"Missing fields in PERM file:\n " + wpath("SETUP.PHF")},
        {nullptr, true, u"Extra fields in PERM file:\n " + wpath("SETUP.PHF")},
    };
    for (const TCase& c : cases) {
        // Each case needs a fresh file with its own set of fields.
        std::filesystem::remove(path("SETUP.PHF"));
        write_manifest(c.leave_out, c.extra);
        (void)texts(); // the writer's own complaint about the field it lacks
        EXPECT_FALSE(read()) << to_utf8(c.report);
        const auto shown = texts();
        ASSERT_FALSE(shown.empty());
        // Only the last box is compared, as the report being tested may follow others.
        EXPECT_NE(shown.back().find(c.report), std::u16string::npos) << to_utf8(shown.back());
    }
    std::filesystem::remove(path("SETUP.PHF"));
    EXPECT_FALSE(read());
    EXPECT_TRUE(reported(u"Cannot open PERM file: " + wpath("SETUP.PHF")));
}

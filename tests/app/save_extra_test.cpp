// The extra copy of a new encrypted file, in the extra folder of the settings: the same bytes,
// and, like the container itself, readable by its owner only whatever the creation mask (a
// copy that an older version left readable to others is made private again).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/encrypt/save_extra.h"
#include "records/program/settings_vars.h"
#include "tests/app/app_fixture.h"

namespace {

namespace fs = std::filesystem;

unsigned mode_of(const fs::path& p) { return static_cast<unsigned>(fs::status(p).permissions()) & 0777; }

std::string content_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TSaveExtraTest : public AppRecordsTest {
protected:
    void SetUp() override {
        AppRecordsTest::SetUp();
        old_mask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(old_mask_);
        AppRecordsTest::TearDown();
    }
    mode_t old_mask_ = 0;
};

TEST_F(TSaveExtraTest, TheExtraCopyIsTheUsersAloneWhateverTheMask) {
    struct TCase {
        const char* what;
        bool earlier_copy; // one readable by others is there already
    };
    const TCase cases[] = {{"a first copy", false}, {"over an earlier copy readable by others", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path extra = dir_ / "extra", container = dir_ / "report_txt.zve";
        fs::create_directories(extra);
        std::ofstream(container, std::ios::binary) << "the container's bytes";
        fs::permissions(container, fs::perms(0600));
        if (c.earlier_copy) {
            std::ofstream(extra / "report_txt.zve", std::ios::binary) << "an older copy";
            fs::permissions(extra / "report_txt.zve", fs::perms(0644));
        }
        EXTRA_folder = extra.u16string().c_str();
        TString path(container.u16string().c_str());
        save_extra(path);
        EXPECT_EQ(content_of(extra / "report_txt.zve"), "the container's bytes");
        EXPECT_EQ(mode_of(extra / "report_txt.zve"), 0600u);
        fs::remove_all(extra);
    }
}

} // namespace

// The icon of a file type in the user's icon theme: put there at each picture's size,
// replaced by a later install, and taken out again without touching anything else there.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/os/file_ops.h"
#include "platform/os/xdg_type_icon.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

// XDG_DATA_HOME points into the test's folder and comes back afterwards.
class TypeIcon : public ::testing::Test {
protected:
    void SetUp() override {
        const char* value = std::getenv("XDG_DATA_HOME");
        saved_ = value ? std::optional<std::string>(value) : std::nullopt;
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        write_all(root / "p16.png", "sixteen");
        write_all(root / "p48.png", "forty-eight");
    }
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    std::string theme(const std::string& below) const { return root / ("data/icons/hicolor/" + below); }

    TTempFolder root;
    std::optional<std::string> saved_;
};

TEST_F(TypeIcon, EachPictureGoesToItsSizeUnderTheTypesIconName) {
    EXPECT_EQ(type_icon_name("application/x-zve"), "application-x-zve");
    ASSERT_TRUE(install_type_icon("application/x-zve", {{root / "p16.png", 16}, {root / "p48.png", 48}}));
    EXPECT_EQ(read_all(theme("16x16/mimetypes/application-x-zve.png")), "sixteen");
    EXPECT_EQ(read_all(theme("48x48/mimetypes/application-x-zve.png")), "forty-eight");
    EXPECT_EQ(listing(theme("")), "16x16 48x48");
    EXPECT_EQ(listing(theme("48x48/mimetypes")), "application-x-zve.png");

    // A later install brings its own pictures.
    write_all(root / "p48.png", "new forty-eight");
    ASSERT_TRUE(install_type_icon("application/x-zve", {{root / "p48.png", 48}}));
    EXPECT_EQ(read_all(theme("48x48/mimetypes/application-x-zve.png")), "new forty-eight");
    EXPECT_EQ(listing(theme("48x48/mimetypes")), "application-x-zve.png");
}

TEST_F(TypeIcon, APictureThatCannotBeReadFailsTheInstall) {
    const TOsResult r = install_type_icon("application/x-zve", {{root / "missing.png", 32}});
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("missing.png"), std::string::npos) << r.message;
    EXPECT_FALSE(path_exists(theme("32x32/mimetypes/application-x-zve.png")));
}

TEST_F(TypeIcon, RemovingTakesOnlyTheTypesIconsAndNeverFollowsALink) {
    // Nothing installed yet: nothing to do.
    EXPECT_TRUE(remove_type_icon("application/x-zve"));
    ASSERT_TRUE(install_type_icon("application/x-zve", {{root / "p16.png", 16}, {root / "p48.png", 48}}));
    // The theme's other icons, and a link of the user's under the type's name at a size we
    // never installed, whose target is the user's own picture.
    write_all(theme("48x48/mimetypes/text-plain.png"), "text");
    ASSERT_TRUE(make_folders(theme("48x48/apps")));
    write_all(theme("48x48/apps/zelvane.png"), "app");
    ASSERT_TRUE(make_folders(theme("scalable/mimetypes")));
    write_all(root / "mine.svg", "the user's");
    ASSERT_EQ(::symlink((root / "mine.svg").c_str(), theme("scalable/mimetypes/application-x-zve.png").c_str()), 0);

    ASSERT_TRUE(remove_type_icon("application/x-zve"));
    EXPECT_FALSE(path_exists(theme("16x16/mimetypes/application-x-zve.png")));
    EXPECT_FALSE(path_exists(theme("48x48/mimetypes/application-x-zve.png")));
    EXPECT_EQ(read_all(theme("48x48/mimetypes/text-plain.png")), "text");
    EXPECT_EQ(read_all(theme("48x48/apps/zelvane.png")), "app");
    EXPECT_EQ(read_all(root / "mine.svg"), "the user's");
    // Gone already: no failure.
    EXPECT_TRUE(remove_type_icon("application/x-zve"));
}

} // namespace

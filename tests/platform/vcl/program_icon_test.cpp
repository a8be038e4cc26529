// The programs' icon: each size a sharp square picture of its own, and the icon of every
// window.

#include "tests/platform/vcl/vcl_fixture.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QWidget>

#include <filesystem>

#include "platform/vcl/program_icon.h"

namespace {

class TProgramIconTest : public TVclTest {};

TEST_F(TProgramIconTest, EverySizeIsWrittenAsAPngOfThatSize) {
    // mkdtemp writes the final name over the six X's, so the template has to be a buffer that can
    // be changed, not a literal.
    std::string folder = (std::filesystem::temp_directory_path() / "zv-icon-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    for (int size : plat::vcl::PROGRAM_ICON_SIZES) {
        SCOPED_TRACE(size);
        // The same name serves for every size, so each save must also replace the picture before
        // it.
        const std::string path = folder + "/icon.png";
        ASSERT_TRUE(plat::vcl::save_program_icon(path, size));
        QImage image;
        ASSERT_TRUE(image.load(QString::fromStdString(path), "PNG"));
        EXPECT_EQ(image.width(), size);
        EXPECT_EQ(image.height(), size);
        // A rounded square: transparent corners, the padlock's white body below the middle.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        // The points scale with the size. For 16 pixels this one is (8 - 3, 12) = (5, 12), on the
        // padlock, and the one below is (2, 8), near the left edge, where the ground must be more
        // blue than red.
        const QRgb body = image.pixel(size / 2 - size / 5, size * 3 / 4);
        EXPECT_GT(qRed(body), 200);
        EXPECT_GT(qBlue(image.pixel(size / 10 + 1, size / 2)), qRed(image.pixel(size / 10 + 1, size / 2)));
    }
    // A folder that does not exist and a size of 0 are reported by false, not by an exception.
    EXPECT_FALSE(plat::vcl::save_program_icon(folder + "/no-such-folder/icon.png", 16));
    EXPECT_FALSE(plat::vcl::save_program_icon(folder + "/icon.png", 0));
    std::filesystem::remove_all(folder);
}

TEST_F(TProgramIconTest, EveryWindowCarriesTheIconAtEverySize) {
    TForm* form = create_form<TForm>(nullptr);
    form->Show();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : plat::vcl::PROGRAM_ICON_SIZES)
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    // Goes through all top-level windows of the application, so one opened by other code is held
    // to the rule as well.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->windowIcon().isNull());
    destroy_object(form);
}

} // namespace

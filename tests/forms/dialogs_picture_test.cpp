/*
 * Checks that the picture chooser takes bitmap, JPEG and PDF files and refuses a file of another
 * type with a message. After a refusal the same call opens the dialog again, until a fitting file
 * is chosen or the user cancels. Each script therefore needs one step for every time the dialog is
 * expected to open.
 */
#include "tests/forms/dialogs_fixture.h"

#include "forms/dialogs/picture_dialog.h"
#include "foundation/text/tstring.h"

namespace {

using TPictureDialogTest = TDialogsTest;

TEST_F(TPictureDialogTest, AFileOfAnotherTypeIsRefusedAndTheDialogAsksAgain) {
    const std::string notes = make_file("pics/notes.txt");
    // The upper case ending shows that the type check does not mind the case of the extension.
    const std::string photo = make_file("pics/Photo.JPG");
    const std::string start = make_test_folder("start");
    ASSERT_TRUE(plat::os::change_folder(start));
    std::vector<String> names_offered;
    // Two steps for one call: notes.txt is refused and brings the dialog back, Photo.JPG ends it.
    script({[&](TDialogOnScreen& d) {
                EXPECT_EQ(d.Component()->ClassName(), u"TOpenPictureDialog");
                EXPECT_EQ(d.Title(), u"Choose a picture");
                EXPECT_EQ(d.Filters(),
                          std::vector<String>{u"Image Files (JPG,JPEG,BMP,PDF) (*.JPG *.JPEG *.bmp *.pdf)"});
                EXPECT_EQ(d.Folder(), u16((root / "pics").string()));
                names_offered.push_back(d.Component()->FileName);
                d.Choose(u16(notes));
            },
            [&](TDialogOnScreen& d) {
                names_offered.push_back(d.Component()->FileName);
                d.Choose(u16(photo));
            }});
    TString path(u"logo.bmp");
    EXPECT_TRUE(picture_dialog(path, nullptr, TString(u"Choose a picture"), u16((root / "pics").string()).c_str()));
    EXPECT_EQ(str(path), u16(photo));
    EXPECT_EQ(dialogs_seen, 2);
    // Each run starts again from the caller's path, not from the refused file.
    EXPECT_EQ(names_offered, (std::vector<String>{u"logo.bmp", u"logo.bmp"}));
    EXPECT_EQ(ui_->texts(), std::vector<std::u16string>{u"The file: " + u16(notes) +
                                                        u"\n   is not a valid image type.\n"
                                                        u"   (Image files should be bitmap or JPEG)"});
    EXPECT_EQ(plat::os::current_folder(), start);
}

TEST_F(TPictureDialogTest, EveryPictureTypeIsTakenAndCancelKeepsThePath) {
    for (const char* name : {"a.bmp", "b.jpeg", "c.pdf", "d.jpg"}) {
        SCOPED_TRACE(name);
        const std::string file = make_file(name);
        script({[&](TDialogOnScreen& d) { d.Choose(u16(file)); }});
        TString path;
        EXPECT_TRUE(picture_dialog(path, nullptr, TString(u"Picture"), nullptr));
        EXPECT_EQ(str(path), u16(file));
    }
    make_file("e.png");
    // A png is not among the accepted types, so the dialog opens a second time; without the second
    // step it would stay open until the guard cancels it.
    script({[&](TDialogOnScreen& d) { d.Choose(u16((root / "e.png").string())); },
            [](TDialogOnScreen& d) { d.Cancel(); }});
    TString path(u"kept.jpg");
    EXPECT_FALSE(picture_dialog(path, nullptr, TString(u"Picture"), nullptr));
    EXPECT_EQ(str(path), u"kept.jpg");
    // The one box of the whole test belongs to the png; the four accepted files showed none.
    EXPECT_EQ(ui_->boxes.size(), 1u);
}

} // namespace

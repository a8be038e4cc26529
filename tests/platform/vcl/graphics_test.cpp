/*
 * Runs pictures, canvases, a file dialog and the Caps Lock state through small cases and checks
 * sizes, pixels and errors. Pictures come from files through data_path or from the resources by
 * name, and pixels are read back through ScanLine, whose rows hold blue, green and red in that
 * order. The last tests turn to Caps Lock, which is state of the program and not of one form. They
 * therefore set it before they press keys and leave it off when they end, so that the next test
 * starts from a known state.
 */
#include "tests/platform/vcl/vcl_fixture.h"

#include "platform/vcl/dialogs.h"
#include "platform/vcl/keyboard_state.h"
#include "platform/vcl/tgraphics.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"

namespace {

using TGraphicsTest = TVclTest;

// ZELVANE_TEST_DATA has to be a string literal, because it is joined to "/forms/" by the compiler
// before std::string sees it.
const String data_path(const char* name) { return from_utf8(std::string(ZELVANE_TEST_DATA "/forms/") + name); }

TEST_F(TGraphicsTest, BitmapsKeepTheBitCountOfTheirFileAndGiveTheirRows) {
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    bitmap.LoadFromFile(data_path("green24.bmp"));
    EXPECT_FALSE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    // Rows count from 0, so in a bitmap of height 2 row 1 is the last one and ScanLine(2) below
    // gives null instead of memory past the picture.
    const unsigned char* row = bitmap.ScanLine(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], 0);   // blue
    EXPECT_EQ(row[1], 255); // green
    EXPECT_EQ(row[2], 0);   // red
    EXPECT_EQ(bitmap.ScanLine(2), nullptr);
    // The bit count is asked of the file by its path, with no TBitmap involved; a file that is no
    // bitmap gives 0 and does not throw.
    EXPECT_EQ(bmp_bit_count(to_utf8(data_path("strip8.bmp"))), 8);
    EXPECT_EQ(bmp_bit_count(to_utf8(data_path("broken.jpg"))), 0);
}

TEST_F(TGraphicsTest, JpegImagesDecodeAndBrokenFilesRaiseAReadableError) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(data_path("two_colours.jpg"));
    EXPECT_EQ(jpeg.Width(), 16);
    EXPECT_EQ(jpeg.Height(), 8);
    TBitmap copy;
    copy.Assign(jpeg);
    // Once assigned from a JPEG the copy has four bytes a pixel. In a row of 16 pixels the last
    // one starts at 15 * 4 = 60, where its blue byte lies; row[2] and row[0] are red and blue of
    // the first pixel.
    const unsigned char* row = copy.ScanLine(0);
    // JPEG is lossy, so the colours are tested against limits and not for exact 255 and 0.
    EXPECT_GT(row[2], 200); // the left half is red
    EXPECT_LT(row[0], 60);
    EXPECT_GT(row[15 * 4], 200); // the right half blue

    TJPEGImage broken;
    // Caught by hand because the message is checked too, which EXPECT_THROW cannot do. ADD_FAILURE
    // covers the path where nothing is thrown, and rfind from position 0 can match only at the
    // start, so it tests a prefix.
    try {
        broken.LoadFromFile(data_path("broken.jpg"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message.rfind(u"JPEG error: ", 0), 0u);
    }
    TBitmap not_bmp;
    EXPECT_THROW(not_bmp.LoadFromFile(data_path("broken.jpg")), Exception);
    EXPECT_THROW(not_bmp.LoadFromFile(data_path("missing.bmp")), Exception);

    TPicture picture;
    picture.LoadFromFile(data_path("two_colours.jpg"));
    EXPECT_EQ(picture.Graphic()->ClassName(), u"TJPEGImage");
    EXPECT_THROW(picture.LoadFromFile(data_path("sample_dialog.txt")), Exception);
}

TEST_F(TGraphicsTest, AnImageListCutsAStripIntoFrames) {
    TForm* form = create_form<TSampleForm>(nullptr);
    auto* list = new TImageList(form);
    // The frame size is set before Add, which cuts by it. One Add of the strip makes two frames
    // and returns the index of the first, here 0.
    list->SetWidth(4);
    list->SetHeight(4);
    TBitmap strip;
    strip.LoadFromFile(data_path("strip8.bmp"));
    EXPECT_EQ(list->Add(strip), 0);
    ASSERT_EQ(list->Count(), 2);
    TBitmap frame;
    ASSERT_TRUE(list->GetBitmap(1, &frame));
    EXPECT_EQ(frame.Width(), 4);
    EXPECT_EQ(frame.ScanLine(0)[0], 0); // the second frame is black
    ASSERT_TRUE(list->GetBitmap(0, &frame));
    EXPECT_EQ(frame.ScanLine(0)[0], 255);
    EXPECT_FALSE(list->GetBitmap(2, &frame));
}

TEST_F(TGraphicsTest, LayoutsTakePicturesAndFrameStripsFromTheResources) {
    TForm* form = create_form<TSampleForm>(nullptr);
    // The text is applied to a form that already exists; the objects it names are made there and
    // are then found by name. The sizes of pList stand before its Bitmap, the same order as in the
    // test above.
    ASSERT_TRUE(form->ReadLayoutText("inherited Sample: TSampleForm\n"
                                     "  object pList: TImageList\n    Width = 110\n    Height = 110\n"
                                     "    Bitmap = 'images/gear_button.png'\n  end\n"
                                     "  object pPicture: TImage\n    Picture = 'images/encrypt_heading.png'\n  end\n"
                                     "end\n",
                                     u"pictures"));
    auto* list = dynamic_cast<TImageList*>(form->FindComponent(u"pList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), 3);
    auto* picture = dynamic_cast<TImage*>(form->FindComponent(u"pPicture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Picture()->Width(), 140);
    EXPECT_EQ(picture->Picture()->Height(), 40);

    TBitmap missing;
    // A failed load throws and leaves the bitmap empty, so it can be used for the next attempt.
    EXPECT_THROW(missing.LoadFromResource(u"images/none.png"), Exception);
    EXPECT_TRUE(missing.Empty());
    // Bytes that are no picture.
    EXPECT_THROW(missing.LoadFromResource(u"forms/TBaseForm.txt"), Exception);
    // From a layout the same missing picture does not escape as an exception: ReadLayoutText
    // returns false.
    EXPECT_FALSE(form->ReadLayoutText("inherited Sample: TSampleForm\n  object pNone: TImage\n"
                                      "    Picture = 'images/none.png'\n  end\nend\n",
                                      u"missing"));
}

TEST_F(TGraphicsTest, ABitmapCanvasDrawsOutsideAPaint) {
    TBitmap bitmap;
    // The size comes first, since it gives the canvas pixels to draw on. The filled rectangle
    // excludes its right and bottom edge, so 0 to 10 covers pixels 0 to 9 and row 5 lies inside.
    bitmap.SetSize(10, 10);
    TCanvas* canvas = bitmap.Canvas();
    EXPECT_TRUE(canvas->CanDraw());
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect({0, 0, 10, 10});
    EXPECT_EQ(bitmap.ScanLine(5)[2], 255);
    EXPECT_EQ(bitmap.ScanLine(5)[0], 0);
}

TEST_F(TGraphicsTest, AFileDialogCanBeClosedByATimer) {
    TForm* form = create_form<TSampleForm>(nullptr);
    TOpenDialog dialog(nullptr);
    dialog.Title = u"Choose a file to decrypt";
    dialog.Filter = u"Encrypted files (*.zve)|*.zve|All files|*";
    dialog.Options = ofFileMustExist | ofPathMustExist;
    // The timer must be set up before Execute, which does not return until the dialog is closed;
    // only an event handled meanwhile can close it.
    auto* timer = new TTimer(form);
    timer->SetInterval(50);
    bool was_running = false;
    timer->OnTimer = [&dialog, &was_running, timer](TObject*) {
        // Switched off first so that it fires once. Running is read before CloseDialog, as
        // afterwards it would no longer show that the dialog had been open.
        timer->SetEnabled(false);
        was_running = dialog.Running();
        dialog.CloseDialog();
    };
    // Closed without a choice, the dialog reports false, as a cancelled one does.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(was_running);
    EXPECT_FALSE(dialog.Running());
}

TEST_F(TGraphicsTest, CapsLockFollowsTheKeysTheProgramSees) {
    TForm* form = create_form<TSampleForm>(nullptr);
    form->Show();
    set_caps_lock(false);
    press_key(form, VK_CAPITAL);
    EXPECT_TRUE(caps_lock_on());
    EXPECT_TRUE(key_down(VK_CAPITAL));
    press_key(form, VK_CAPITAL);
    EXPECT_FALSE(caps_lock_on());
    // Headless there is no X server to ask: what was followed or set stays.
    set_caps_lock(true);
    // The false means that no state could be read, not that the lock is off: the next line still
    // finds it on.
    EXPECT_FALSE(read_caps_lock());
    EXPECT_TRUE(caps_lock_on());
    set_caps_lock(false);
}

// A key from the keyboard carries the keyboard's state: what the program believed before
// (a Caps Lock pressed while another window had the keyboard, one on before the start)
// gives way to it at the next key, and Caps Lock's own press turns that state round.
TEST_F(TGraphicsTest, CapsLockIsReadFromTheStateEachKeyOfTheKeyboardCarries) {
    struct TCase {
        const char* what;
        bool believed, keyboard_had_it_on;
        WORD key;
        bool on_after;
    };
    // In the third row the program believes the lock on while the keyboard had it off. The press
    // turns the carried state round, off to on, so the result is on; turning the belief round
    // would give off.
    const TCase cases[] = {
        {"a letter with Caps Lock on, believed off", false, true, 'A', true},
        {"a letter with Caps Lock off, believed on", true, false, 'A', false},
        {"Caps Lock turned on, believed on", true, false, VK_CAPITAL, true},
        {"Caps Lock turned off, believed off", false, true, VK_CAPITAL, false},
        {"Return with Caps Lock on", false, true, VK_RETURN, true},
    };
    TForm* form = create_form<TSampleForm>(nullptr);
    form->Show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the belief afresh for each row, so that the result of the row before does not leak
        // in.
        set_caps_lock(c.believed);
        press_key_from_keyboard(form, c.key, c.keyboard_had_it_on);
        EXPECT_EQ(caps_lock_on(), c.on_after);
    }
    set_caps_lock(false);
}

// What the window system tells of the keyboard reaches the watchers only when it changes
// what the program knew, keys and news alike; a watch that has gone hears nothing.
TEST_F(TGraphicsTest, CapsLockWatchersHearEachChangeOnce) {
    TForm* form = create_form<TSampleForm>(nullptr);
    form->Show();
    set_caps_lock(false);
    int heard = 0;
    {
        // The watch lives as long as this block. The counter is declared outside it because the
        // callback holds a reference to it and the checks after the block still read it.
        TCapsLockWatch watch([&] { ++heard; });
        tell_caps_lock(false);
        EXPECT_EQ(heard, 0) << "no change";
        tell_caps_lock(true);
        EXPECT_EQ(heard, 1);
        EXPECT_TRUE(caps_lock_on());
        tell_caps_lock(true);
        EXPECT_EQ(heard, 1) << "told again, no change";
        // The letter carries "off" while the program knew "on", so this counts as a change. The
        // plain Caps Lock press below then turns off into on, which is the third.
        press_key_from_keyboard(form, 'A', false);
        EXPECT_EQ(heard, 2) << "a key that carries the state corrects what was known";
        press_key(form, VK_CAPITAL);
        EXPECT_EQ(heard, 3);
        EXPECT_TRUE(caps_lock_on());
    }
    // The lock was on, so this is a real change; the count staying at 3 shows the watch is gone
    // and not that there was nothing to tell.
    tell_caps_lock(false);
    EXPECT_EQ(heard, 3) << "a watch that went hears nothing";
    EXPECT_FALSE(caps_lock_on());
}

} // namespace

/*
 * Drives a picture that acts as a button: it shows one of three neighbouring frames of an image
 * list, counted from a base index. The tests call the picture's own OnMouseEnter, OnMouseLeave and
 * OnClick after Setup, so they go through the handlers Setup hooked up, and then read the frame
 * index back from the button. The last test gives Setup lists it must refuse and checks that one
 * message appears and the picture is left without handlers.
 */
#include "tests/app/main_fixture.h"

#include "app/main/ibutton.h"
#include "platform/vcl/tshapes.h"
#include "tests/support/form_control.h"

namespace {

// A picture whose size cannot be changed, as one pinned by its parent would be.
class TPinnedImage : public TImage {
public:
    // The qualified call is needed because the override below does nothing; it fixes the size at
    // 30 x 20 once and for all.
    explicit TPinnedImage(TComponent* owner) : TImage(owner) { TImage::SetBounds(0, 0, 30, 20); }
    void SetBounds(int, int, int, int) override {}
};

class TIButtonTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        form = make_main();
    }
    // A list of n frames of 140 x 40, each filled with its own colour.
    TImageList* list_of(int n) {
        // The form owns the list, so the tests never delete it.
        auto* list = new TImageList(form);
        list->SetWidth(140);
        list->SetHeight(40);
        for (int i = 0; i < n; ++i) {
            TBitmap frame;
            frame.SetSize(140, 40);
            // Frame i gets 0x10 * (i + 1) in the lowest byte, which is red in a TColor: 0x10,
            // 0x20, 0x30 and so on. That one byte is enough to tell which frame a picture shows.
            frame.Canvas()->Brush()->SetColor(static_cast<TColor>(0x10 * (i + 1)));
            frame.Canvas()->FillRect(TRect{0, 0, 140, 40});
            list->Add(frame);
        }
        return list;
    }
    TZVMainForm* form = nullptr;
};

TEST_F(TIButtonTest, FramesFollowTheMouseAndThePressLastsWhileTheActionRuns) {
    TIButton button;
    int shown_during_action = -1;
    bool busy_during_action = false;
    // With base 3 the frames are 3 at rest, 4 under the mouse and 5 while pressed. The action
    // writes to locals of the test, which outlive it because OnClick runs it before returning.
    button.Setup(control<TImage>(form, u"EFolder"), control<TImageList>(form, u"MainImageList"), 3, [&] {
        // The mouse moving over and off the picture meanwhile changes nothing.
        button.IMouseEnter(nullptr);
        button.IMouseLeave(nullptr);
        shown_during_action = button.Shown();
        busy_during_action = button.Busy();
    });
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
    EXPECT_EQ(button.Shown(), 3);
    EXPECT_EQ(control<TImage>(form, u"EFolder")->Width(), 140);
    EXPECT_EQ(control<TImage>(form, u"EFolder")->Picture()->Width(), 140);
    control<TImage>(form, u"EFolder")->OnMouseEnter(control<TImage>(form, u"EFolder"));
    EXPECT_EQ(button.Shown(), 4);
    control<TImage>(form, u"EFolder")->OnMouseLeave(control<TImage>(form, u"EFolder"));
    EXPECT_EQ(button.Shown(), 3);
    // The action has ended by the time this returns, so the values it stored can be checked at
    // once and the button must be back at its resting frame.
    control<TImage>(form, u"EFolder")->OnClick(control<TImage>(form, u"EFolder"));
    EXPECT_EQ(shown_during_action, 5);
    EXPECT_TRUE(busy_during_action);
    EXPECT_EQ(button.Shown(), 3);
    EXPECT_FALSE(button.Busy());
}

TEST_F(TIButtonTest, ShownFrameIsACopyOfThatFrameOfTheList) {
    TImageList* list = list_of(3);
    TIButton button;
    button.Setup(control<TImage>(form, u"EFile"), list, 0, nullptr);
    control<TImage>(form, u"EFile")->OnMouseEnter(control<TImage>(form, u"EFile"));
    TBitmap* shown_frame = control<TImage>(form, u"EFile")->Picture()->Bitmap();
    const unsigned char* row = shown_frame->ScanLine(5);
    ASSERT_NE(row, nullptr);
    // Pixel 5 of the row starts at byte 20 with 4 bytes a pixel in the order blue, green, red, so
    // red is byte 22. Hovering moved the button from frame 0 to frame 1, whose red is 0x10 * 2 =
    // 0x20.
    EXPECT_EQ(row[5 * 4 + 2], 0x20); // the red of the second frame's colour
}

TEST_F(TIButtonTest, ListsThatDoNotFitAreReportedAndLeaveThePictureInert) {
    struct TCase {
        const char* what;
        int frames; // -1: no list
        int base;
        bool pinned;
        std::u16string text;
    };
    const TCase cases[] = {
        {"no list", -1, 0, false, u"Image list is not setup"},
        {"two frames", 2, 0, false, u"Image list needs 3 images but has only 2"},
        {"empty list", 0, 3, false, u"Image list needs 6 images but has none"},
        {"picture of another size", 6, 3, true, u"Size of image: Pinned[3] (30x20) != size of list (140x40)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ui_->boxes.clear();
        TImage* picture = nullptr;
        if (c.pinned) {
            picture = new TPinnedImage(form);
            // The message names the picture and its base index, hence the "Pinned[3]" expected
            // above.
            picture->SetName(u"Pinned");
        } else {
            picture = new TImage(form);
        }
        picture->SetParent(form);
        TIButton button;
        int runs = 0;
        button.Setup(picture, c.frames < 0 ? nullptr : list_of(c.frames), c.base, [&] { ++runs; });
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_NE(ui_->boxes[0].text.find(c.text), std::u16string::npos) << shown();
        // A refused Setup keeps no picture and hooks no handler, and -1 stands for no frame shown.
        EXPECT_EQ(button.Picture(), nullptr);
        EXPECT_FALSE(picture->OnClick);
        EXPECT_FALSE(picture->OnMouseEnter);
        EXPECT_EQ(button.Shown(), -1);
    }
}

} // namespace

// A press on a form's client area reaches the form's mouse handler once, though the client
// leaves it to its parents.

#include "tests/platform/vcl/vcl_fixture.h"

#include "platform/vcl/tform.h"
#include "platform/vcl/vcl_testing.h"

namespace {

using TFormMouseTest = TVclTest;

TEST_F(TFormMouseTest, APressOnTheClientAreaFiresMouseDownOnce) {
    auto* form = new TForm(nullptr);
    form->SetClientWidth(200);
    form->SetClientHeight(150);
    int downs = 0, ups = 0;
    TPoint at{};
    form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        ++downs;
        at = TPoint{x, y};
    };
    form->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    form->Show();
    click_at(form, 190, 140);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(at.x, 190);
    EXPECT_EQ(at.y, 140);
    destroy_object(form);
}

} // namespace

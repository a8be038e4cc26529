// Bringing a window forward is judged by what the window system then reports, not by the
// request having been sent.

#include "tests/platform/vcl/vcl_fixture.h"

#include <vector>

#include <QWidget>

#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/vcl_testing.h"
#include "platform/vcl/window_activation.h"

namespace {

using TWindowActivationTest = TVclTest;

TEST_F(TWindowActivationTest, AShownWindowComesForwardAndAHiddenOneIsReportedNotTo) {
    auto* behind = create_form<TSampleForm>(nullptr);
    behind->Show();
    auto* front = create_form<TSampleForm>(nullptr);
    front->Show();
    ASSERT_TRUE(wait_until([&] { return active_form_handle() == front->Handle(); }, 30000));
    QWidget* window = widget_of(behind);
    EXPECT_FALSE(window_reported_active(window)) << "another window has the keyboard";

    request_window_active(window);
    EXPECT_TRUE(wait_window_reported_active(window, 30000));
    EXPECT_EQ(active_form_handle(), behind->Handle());
    EXPECT_TRUE(bring_window_to_top(front->Handle()));
    EXPECT_TRUE(set_foreground_window(front->Handle()));
    EXPECT_TRUE(window_reported_active(widget_of(front)));

    // Hidden: nothing on the screen to come forward, whatever was asked.
    behind->Hide();
    request_window_active(window);
    EXPECT_FALSE(wait_window_reported_active(window, 200));
    EXPECT_FALSE(bring_window_to_top(behind->Handle()));
    EXPECT_FALSE(window_reported_active(nullptr));
}

// Asked for from the loop, the answer comes there once the window came; a window gone before
// the request went out gets none.
TEST_F(TWindowActivationTest, AWindowBroughtForwardFromTheLoopIsAnsweredThere) {
    auto* behind = create_form<TSampleForm>(nullptr);
    behind->Show();
    auto* front = create_form<TSampleForm>(nullptr);
    front->Show();
    ASSERT_TRUE(wait_until([&] { return active_form_handle() == front->Handle(); }, 30000));
    std::vector<bool> answers;
    bring_window_forward(behind->Handle(), [&](bool came) { answers.push_back(came); });
    EXPECT_TRUE(answers.empty()) << "nothing is asked before the loop's next turn";
    ASSERT_TRUE(wait_until([&] { return !answers.empty(); }, 30000));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(active_form_handle(), behind->Handle());

    bool answered = false;
    bring_window_forward(front->Handle(), [&](bool) { answered = true; });
    front->Hide();
    Application->ProcessMessages();
    Application->ProcessMessages();
    EXPECT_FALSE(answered);
}

} // namespace

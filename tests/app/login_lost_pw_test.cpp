// The warning about lost passwords and keys, shared by the login and the decrypt dialog.

#include <gtest/gtest.h>

#include "app/login/lost_pw_msg.h"
#include "foundation/diag/message_table.h"
#include "tests/app/login_fixture.h"

namespace {

TEST_F(TLoginTest, TheLostPasswordWarningAddsTheKeyAdviceButNotToThePrivateKeyWarning) {
    const std::u16string advice = str(emsG[346]);
    lost_pw_msg(349);
    lost_pw_msg(350);
    EXPECT_EQ(ui_->texts(), (std::vector<std::u16string>{str(emsG[349]) + advice, str(emsG[350])}));
    EXPECT_EQ(ui_->boxes[0].title, u"Info:");
}

} // namespace

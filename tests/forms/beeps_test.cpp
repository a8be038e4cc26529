#include "tests/forms/forms_fixture.h"

#include "forms/balloon/balloon_hints.h"
#include "forms/dialogs/blink_dialog.h"
#include "forms/message/message_box.h"
#include "forms/ui/vcl_ui_service.h"
#include "foundation/diag/messages.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/support/form_control.h"

namespace {

// The sounds go all the way to the desktop's beep through the real UI service: the
// question sound of a balloon hint, the default sound of a blinking line and the error
// sound of a message box, in the order they were asked for.
class TBeepTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        install_vcl_ui_service();
        record_beeps(&beeps);
    }
    void TearDown() override {
        record_beeps(nullptr);
        timer_.reset();
        main_forM = nullptr;
        TFormsTest::TearDown();
    }
    // Presses the first button of the program's own box once it is up.
    void press_first_button_when_shown() {
        timer_ = std::make_unique<TTimer>(nullptr);
        timer_->SetInterval(5);
        timer_->OnTimer = [this](TObject*) {
            for (TForm* f : TForm::Forms())
                if (auto* box = dynamic_cast<TpMessageBox*>(f); box && box->Showing()) {
                    timer_->SetEnabled(false);
                    control<TButton>(box, u"pButton1")->Click();
                    return;
                }
        };
        timer_->SetEnabled(true);
    }

    std::vector<unsigned> beeps;

private:
    std::unique_ptr<TTimer> timer_;
};

TEST_F(TBeepTest, QuestionDefaultAndErrorSoundsAreHeardInTurn) {
    auto* form = create_form<TTestDialog>(nullptr);
    form->SetClientWidth(500);
    form->SetClientHeight(320);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(200, 150, 75, 25);
    form->Show();
    form->ShowBalloon(u"Choose the folder", button, true);
    ASSERT_TRUE(form->BalloonShown());
    auto* dialog = create_form<TBlinkMsgDialog>(nullptr);
    dialog->Show();
    dialog->BlinkMsg(u"Choose a key first");
    press_first_button_when_shown();
    EXPECT_EQ(msg_box(nullptr, u"Go on?", u"Question:", u"Yes", nullptr, u"No", TAlignment::taCenter, 0, true), 3);
    EXPECT_EQ(beeps, (std::vector<unsigned>{0x20, 0, 0x10}));

    // A box without its beep flag is silent.
    press_first_button_when_shown();
    msg_box(nullptr, u"Go on?", u"Question:", u"Yes", nullptr, u"No", TAlignment::taCenter, 0, false);
    EXPECT_EQ(beeps.size(), 3u);
}

TEST_F(TBeepTest, TheStandardBoxThatStandsInBeforeTheMainFormSoundsTheErrorToo) {
    ASSERT_EQ(main_forM, nullptr);
    answer_next_box(mb::IDOK);
    EXPECT_EQ(ui().form_msg_box(nullptr, nullptr, u"Problem at start", u"Debug:", u"OK", nullptr, nullptr,
                                TBoxAlign::left, 0, true),
              3);
    EXPECT_EQ(beeps, std::vector<unsigned>{0x10});
}

} // namespace

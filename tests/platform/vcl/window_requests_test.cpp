#include "tests/platform/vcl/vcl_fixture.h"

#include <unistd.h>

#include "platform/os/window_registry.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "platform/vcl/window_messages.h"
#include "tests/support/request_sender.h"

namespace {

using plat::os::TWindowMessage;

// A window that answers one registered message with a result made of its parameters and,
// when asked to, puts up a box while it handles it.
class TRequestForm : public TForm {
public:
    explicit TRequestForm(TComponent* owner) : TForm(owner) {}
    String ClassName() const override { return u"TRequestForm"; }
    void ReadLayouts() override {}
    void Dispatch(TMessage& message) override {
        if (message.Msg != register_window_message(u"RG_TEST_ECHO")) {
            TForm::Dispatch(message);
            return;
        }
        seen.push_back(message);
        if (with_box)
            box_answer = message_box(Handle(), u"After the answer", u"Note:", 0);
        message.Result = message.LParam * 2;
    }
    bool ToldNotForward(HWND front) override {
        told_not_forward.push_back(front);
        return tells_not_forward;
    }
    std::vector<TMessage> seen;
    std::vector<HWND> told_not_forward;
    bool tells_not_forward = false;
    bool with_box = false;
    int box_answer = 0;
};

TWindowMessage request(const char* name, uint64_t wparam = 0, int64_t lparam = 0) {
    TWindowMessage m;
    m.name = name;
    m.wparam = wparam;
    m.lparam = lparam;
    return m;
}

class TWindowRequestTest : public TVclTest {
protected:
    void SetUp() override {
        TVclTest::SetUp();
        ASSERT_TRUE(runtime_.ok());
        register_window_message(u"RG_TEST_ECHO");
    }
    TRequestForm* registered_form(const char* title) {
        auto* form = create_form<TRequestForm>(nullptr);
        form->SetCaption(from_utf8(title));
        const auto id = static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(form->Handle()));
        EXPECT_TRUE(plat::os::register_window(id, "TRequestForm", title));
        return form;
    }

private:
    TScopedRuntimeFolder runtime_;
};

// The request arrives while a modal form runs: its loop answers it with the window's
// result, and the box the handler asked for comes only once the sender has its answer.
TEST_F(TWindowRequestTest, ARequestIsAnsweredInsideAModalRunAndItsBoxFollowsTheAnswer) {
    TRequestForm* target = registered_form("Target");
    target->with_box = true;
    target->Show();
    auto* modal = create_form<TSampleForm>(nullptr);
    TRequestSender sender;
    String box_text;
    bool answered_before_box = false;
    auto* start = new TTimer(modal);
    start->SetInterval(20);
    start->OnTimer = [&](TObject*) {
        start->SetEnabled(false);
        sender.start(target->Handle(), request("RG_TEST_ECHO", 0xFFFFFFFFull, -2));
    };
    auto* watch = new TTimer(modal);
    watch->SetInterval(5);
    watch->OnTimer = [&](TObject*) {
        if (modal_box_text().empty())
            return;
        watch->SetEnabled(false);
        // Were the box up before the answer, the sender could not report while it is.
        answered_before_box = sender.reported(2000);
        answer_next_box(1, &box_text);
        modal->SetModalResult(mrOk);
    };
    auto* give_up = new TTimer(modal);
    give_up->SetInterval(5000);
    give_up->OnTimer = [&](TObject*) { modal->SetModalResult(mrCancel); };

    EXPECT_EQ(modal->ShowModal(), mrOk);
    ASSERT_EQ(target->seen.size(), 1u);
    EXPECT_EQ(target->seen[0].WParam, 0xFFFFFFFFu);
    EXPECT_EQ(target->seen[0].LParam, -2);
    EXPECT_EQ(target->box_answer, 1);
    EXPECT_TRUE(answered_before_box);
    EXPECT_EQ(box_text, u"After the answer");
    EXPECT_EQ(sender.report(), "0:-4");
}

// Brought to the front by another process: the window, or the modal form over it; a
// hidden one cannot be, and says so in the result, and whether its program told the user.
TEST_F(TWindowRequestTest, ActivateRaisesItsTargetOrTheModalFormOverIt) {
    TRequestForm* target = registered_form("Target");
    target->Show();
    auto* other = create_form<TSampleForm>(nullptr);
    other->Show();
    ASSERT_TRUE(wait_until([&] { return active_form_handle() == other->Handle(); }, 20000));
    {
        TRequestSender sender;
        sender.start(target->Handle(), request(plat::os::ACTIVATE_WINDOW_MESSAGE));
        ASSERT_TRUE(wait_until([&] { return sender.reported(0); }, 20000));
        EXPECT_EQ(sender.report(), "0:1");
        EXPECT_TRUE(wait_until([&] { return active_form_handle() == target->Handle(); }, 20000));
    }
    {
        auto* modal = create_form<TSampleForm>(nullptr);
        TRequestSender sender;
        auto* start = new TTimer(modal);
        start->SetInterval(20);
        start->OnTimer = [&](TObject*) {
            start->SetEnabled(false);
            other->BringToFront(); // the modal form is no longer in front
            sender.start(target->Handle(), request(plat::os::ACTIVATE_WINDOW_MESSAGE));
        };
        std::string report;
        HWND active = nullptr;
        auto* watch = new TTimer(modal);
        watch->SetInterval(10);
        watch->OnTimer = [&](TObject*) {
            if (report.empty() && !start->Enabled() && sender.reported(0))
                report = sender.report();
            if (!report.empty() && active_form_handle() == modal->Handle()) {
                active = modal->Handle();
                modal->SetModalResult(mrOk);
            }
        };
        auto* give_up = new TTimer(modal);
        give_up->SetInterval(5000);
        give_up->OnTimer = [&](TObject*) { modal->SetModalResult(mrCancel); };
        EXPECT_EQ(modal->ShowModal(), mrOk);
        EXPECT_EQ(report, "0:1");
        EXPECT_EQ(active, modal->Handle());
        // Its timers refer to this block's locals: they go with it.
        destroy_object(modal);
    }
    // A window that cannot come: 2 where its program tells the user what is wanted, else 0.
    target->Hide();
    EXPECT_TRUE(target->told_not_forward.empty());
    for (const bool tells : {false, true}) {
        SCOPED_TRACE(tells);
        target->tells_not_forward = tells;
        TRequestSender sender;
        sender.start(target->Handle(), request(plat::os::ACTIVATE_WINDOW_MESSAGE));
        ASSERT_TRUE(wait_until([&] { return sender.reported(0); }, 20000));
        EXPECT_EQ(sender.report(), tells ? "0:2" : "0:0");
    }
    EXPECT_EQ(target->told_not_forward, std::vector<HWND>(2, target->Handle()));
}

TEST_F(TWindowRequestTest, SendsInsideTheProcessAtOnceAndOnlyRegisteredMessagesLeaveIt) {
    TRequestForm* target = registered_form("Target");
    std::intptr_t result = 0;
    ASSERT_TRUE(send_message_timeout(target->Handle(), register_window_message(u"RG_TEST_ECHO"), 1, 21, result));
    EXPECT_EQ(result, 42);
    ASSERT_EQ(target->seen.size(), 1u);

    const auto elsewhere =
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>((static_cast<std::uint64_t>(::getpid() + 1) << 32) | 5u));
    result = 7;
    EXPECT_FALSE(send_message_timeout(elsewhere, WM_CLOSE, 0, 0, result));
    EXPECT_EQ(plat::os::last_error(), plat::os::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(result, 0);
    const HWND gone = target->Handle();
    destroy_object(target);
    EXPECT_FALSE(send_message_timeout(gone, WM_CLOSE, 0, 0, result));
    EXPECT_EQ(plat::os::last_error(), plat::os::ERROR_INVALID_WINDOW_HANDLE);
}

} // namespace

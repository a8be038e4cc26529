/*
 * Sends window requests to a form the way another program would and checks both the answers and
 * what the form does afterwards. A name travels as a count byte plus its characters, cut into
 * 8-byte blocks with one request per block, so the form has to keep a partly received name between
 * requests. Each request goes out through a separate sender while the test keeps the form's
 * message loop running, and the sender's report is turned back into a number. The text request is
 * a conversation with a fixed order: the whole name first, then text blocks until none is left.
 * Message boxes caused by a refusal must wait until the answer has gone out, which the watched
 * forms record.
 */
#include "tests/forms/forms_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/main/main_window_base.h"
#include "platform/os/window_registry.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tcontainers.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/vcl_testing.h"
#include "platform/vcl/window_messages.h"
#include "tests/support/base_main_peer.h"
#include "tests/support/form_control.h"
#include "tests/support/request_sender.h"

namespace {

// Read as signed 32-bit numbers these are -1 for a block of the name and -2 for the next block of
// the text.
constexpr std::uint64_t NAME_STEP = 0xFFFFFFFFull;
constexpr std::uint64_t TEXT_STEP = 0xFFFFFFFEull;

// The boxes that came up while each request was being answered: a box must never be up
// while its sender waits.
template <class Base> class TWatchedForm : public Base {
public:
    explicit TWatchedForm(TComponent* owner) : Base(owner) {}
    void Dispatch(TMessage& message) override {
        // boxes is still null while the form is being created, because registered() sets it
        // afterwards; messages that arrive by then count as zero boxes.
        const size_t before = boxes ? boxes->boxes.size() : 0;
        Base::Dispatch(message);
        // Ordinary messages pass through here too, so an entry is added only when the message came
        // in as a request.
        if (in_window_request())
            boxes_at_reply.push_back((boxes ? boxes->boxes.size() : 0) - before);
    }
    // Not owned; points at the fixture's UI double.
    TUiDouble* boxes = nullptr;
    // One entry per request that reached Dispatch, in order of arrival. A request refused earlier
    // leaves no entry.
    std::vector<size_t> boxes_at_reply;
};

class TAutoForm : public TWatchedForm<TBaseForm> {
public:
    using TWatchedForm::TWatchedForm;
    // ZV_CONTROL_RECT also accepts this name and then answers for the form itself.
    String ClassName() const override { return u"TAutoForm"; }
};

class TAutoMain : public TWatchedForm<TBaseMain> {
public:
    using TWatchedForm::TWatchedForm;
    String ClassName() const override { return u"TAutoMain"; }
};

// The blocks of a name whose count byte says n: the name's bytes, then NULs up to n.
std::vector<std::int64_t> name_blocks(const std::string& name, int n) {
    // The count byte shares the first block with the name, so 7 characters fill one block exactly
    // and 8 need a second. n may exceed the name's length, which sends trailing NULs as part of
    // the count.
    std::vector<unsigned char> bytes{static_cast<unsigned char>(n)};
    for (int i = 0; i < n; ++i)
        bytes.push_back(i < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[i]) : 0);
    std::vector<std::int64_t> blocks;
    for (size_t at = 0; at < bytes.size(); at += 8) {
        // The first byte goes into the lowest 8 bits, so the count is the low byte of the first
        // block. Bytes missing from the last block stay zero.
        std::uint64_t block = 0;
        for (size_t k = 0; k < 8 && at + k < bytes.size(); ++k)
            block |= static_cast<std::uint64_t>(bytes[at + k]) << (8 * k);
        blocks.push_back(static_cast<std::int64_t>(block));
    }
    return blocks;
}

// The reverse of the packing above: the lowest byte comes first, and padding NULs are kept, so the
// string is 8 bytes long for each block.
std::string bytes_of(std::int64_t block) {
    std::string s;
    for (int k = 0; k < 8; ++k)
        s += static_cast<char>(static_cast<std::uint64_t>(block) >> (8 * k));
    return s;
}

class TAutomationTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its runtime folder.
        ASSERT_TRUE(runtime_.ok());
    }

    template <class T> T* registered(const char* class_name) {
        auto* form = create_form<T>(nullptr);
        // Connected before the window is registered, so that no request can arrive uncounted.
        form->boxes = &*ui_;
        // The registry identifies a window by a 32-bit number, taken from the low half of the
        // handle.
        const auto id = static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(form->Handle()));
        EXPECT_TRUE(plat::os::register_window(id, class_name, "Automated"));
        return form;
    }

    // One request from another process while this loop runs: "<error code>:<result>".
    std::string ask(TForm* form, unsigned message, std::uint64_t wparam, std::int64_t lparam) {
        plat::os::TWindowMessage request;
        request.name = to_utf8(window_message_name(message));
        request.wparam = wparam;
        request.lparam = lparam;
        TRequestSender sender;
        sender.start(form->Handle(), request);
        // The form answers on this same thread, so the wait has to keep the message loop turning;
        // a blocking wait would never see the reply.
        if (!wait_until([&] { return sender.reported(0); }, 5000))
            return "no answer";
        return sender.report();
    }
    std::int64_t result(TForm* form, unsigned message, std::uint64_t wparam, std::int64_t lparam) {
        const std::string report = ask(form, message, wparam, lparam);
        // A delivered request reports "0:" and then the answer, so "0:-5" gives -5. Any other
        // error code fails the expectation.
        EXPECT_EQ(report.rfind("0:", 0), 0u) << report;
        return report.size() > 2 ? std::stoll(report.substr(2)) : 0;
    }
    // The answers to every block of the name.
    std::vector<std::int64_t> send_name(TForm* form, unsigned message, std::uint64_t wparam, const std::string& name,
                                        int n) {
        std::vector<std::int64_t> answers;
        for (std::int64_t block : name_blocks(name, n))
            answers.push_back(result(form, message, wparam, block));
        return answers;
    }
    // Signed, so that a handle compares directly with an answer from result().
    std::int64_t handle_of(const TControl* control) { return reinterpret_cast<std::intptr_t>(control->Handle()); }

    // The parent is also the owner, so a control put in a group box or panel belongs to that
    // container and not to the form. The lookups must therefore search inside containers to find
    // it.
    template <class T> T* add(TWinControl* parent, const char16_t* name, const char16_t* text = u"") {
        auto* control = new T(parent);
        control->SetName(name);
        control->SetParent(parent);
        control->SetText(text);
        return control;
    }
    // Lets the boxes put off until after the answers come up.
    void settle() {
        (void)wait_until([] { return false; }, 50);
    }

private:
    TScopedRuntimeFolder runtime_;
};

TEST_F(TAutomationTest, FindHandleAssemblesNamesFromBlocksAndAnswersByKindOfControl) {
    auto* form = registered<TAutoForm>("TAutoForm");
    auto* seven = add<TEdit>(form, u"pSevenB");
    auto* eight = add<TEdit>(form, u"pEightBy");
    auto* three = add<TEdit>(form, u"pAb");
    add<TLabel>(form, u"pLabel", u"Name:");
    auto* group = add<TGroupBox>(form, u"pGroup");
    auto* inside = add<TEdit>(group, u"pInside");
    const struct {
        const char* name;
        int n;
        // One answer per block: -5 asks for more of the name. The last block gets the handle, -1
        // for a control without a window such as a label, or 1 when no control has the name.
        // "pEightBy" makes 9 bytes with its count, hence two answers.
        std::vector<std::int64_t> answers;
    } cases[] = {
        {"pSevenB", 7, {handle_of(seven)}},
        {"pEightBy", 8, {-5, handle_of(eight)}},
        {"pAb", 4, {handle_of(three)}}, // the NUL counted in n
        {"pAb", 3, {handle_of(three)}},
        {"pLabel", 6, {-1}},
        {"pInside", 7, {handle_of(inside)}},
        {"pGroup", 6, {handle_of(group)}},
        {"pNothing", 8, {-5, 1}},
        {"", 0, {1}},
        {"pSeven", 6, {1}}, // a prefix is not the name
    };
    for (const auto& c : cases)
        EXPECT_EQ(send_name(form, RG_FIND_HANDLE, 0, c.name, c.n), c.answers) << c.name << " n=" << c.n;
}

TEST_F(TAutomationTest, WTextAskHandsOutTheTextInBlocksAndRefusesOutOfTurn) {
    auto* form = registered<TAutoForm>("TAutoForm");
    add<TEdit>(form, u"pAbc", u"  abc ");
    add<TEdit>(form, u"pSecret", u"hush")->SetPasswordChar(u'*');
    const std::u16string long_text(300, u'x');
    add<TMemo>(form, u"pLong", long_text.c_str());

    // 1 means that the name was complete and the control's text is ready to be fetched.
    EXPECT_EQ(send_name(form, RG_WTEXT_ASK, NAME_STEP, "pAbc", 4), std::vector<std::int64_t>{1});
    // The text is trimmed first, and its count includes the closing NUL: "abc" gives 4. The
    // explicit length 8 keeps the padding NULs in the expected string.
    EXPECT_EQ(bytes_of(result(form, RG_WTEXT_ASK, TEXT_STEP, 0)), std::string("\4abc\0\0\0\0", 8));
    EXPECT_EQ(result(form, RG_WTEXT_ASK, TEXT_STEP, 0), -2);
    // Three requests so far: the name, the text and the refused second ask. The refusal's box had
    // not come up when its answer was given, which is why settle() follows before the box is
    // looked for.
    ASSERT_EQ(form->boxes_at_reply, (std::vector<size_t>{0, 0, 0}));
    settle();
    EXPECT_EQ(ui_->texts(), std::vector<std::u16string>{u"Control's name not received or text already sent"});

    // A masked edit gives only the closing NUL.
    EXPECT_EQ(send_name(form, RG_WTEXT_ASK, NAME_STEP, "pSecret", 7), std::vector<std::int64_t>{1});
    EXPECT_EQ(bytes_of(result(form, RG_WTEXT_ASK, TEXT_STEP, 0)), std::string("\1\0\0\0\0\0\0\0", 8));

    // 300 characters: the count byte 45, then 38 blocks in all.
    EXPECT_EQ(send_name(form, RG_WTEXT_ASK, NAME_STEP, "pLong", 5), std::vector<std::int64_t>{1});
    std::string received;
    int blocks = 0;
    // The -2 that ends the loop is itself a refused request and puts up one more box later. The
    // limit of 50 keeps a text that never ends from hanging the test.
    for (std::int64_t r; (r = result(form, RG_WTEXT_ASK, TEXT_STEP, 0)) != -2 && blocks < 50; ++blocks)
        received += bytes_of(r);
    // With the closing NUL there are 301 bytes, and the count byte keeps only 301 - 256 = 45.
    // Count and text make 302 bytes, which need 38 blocks of 8 with 2 bytes of padding, so a
    // reader cannot rely on the count for long texts.
    EXPECT_EQ(blocks, 38);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(static_cast<unsigned char>(received[0]), 45);
    EXPECT_EQ(received.substr(1, 301), std::string(300, 'x') + '\0');

    // The refusal that ended the text comes up after its answer; on a loaded machine that
    // may take a while.
    EXPECT_TRUE(wait_until([&] { return ui_->texts().size() >= 2; }, 20000));

    // A name while a text is pending, an unknown control, a wrong step.
    ui_->boxes.clear();
    EXPECT_EQ(send_name(form, RG_WTEXT_ASK, NAME_STEP, "pAbc", 4), std::vector<std::int64_t>{1});
    EXPECT_EQ(send_name(form, RG_WTEXT_ASK, NAME_STEP, "pLong", 5), std::vector<std::int64_t>{-2});
    // The refused name in between did not disturb the pending text: this is still the block for
    // "abc", with the count 4 in the low byte.
    EXPECT_EQ(result(form, RG_WTEXT_ASK, TEXT_STEP, 0), 4 + ('a' << 8) + ('b' << 16) + ('c' << 24));
    EXPECT_EQ(send_name(form, RG_WTEXT_ASK, NAME_STEP, "pNone", 5), std::vector<std::int64_t>{-2});
    // This wparam is -5, neither of the two known steps; the box names it as a signed number.
    EXPECT_EQ(result(form, RG_WTEXT_ASK, 0xFFFFFFFFFFFFFFFBull, 0), -2);
    EXPECT_TRUE(wait_until([&] { return ui_->texts().size() >= 3; }, 20000));
    // Gives a surplus fourth box time to appear, so that the exact count below means something.
    settle();
    const auto texts = ui_->texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], u"Previous control text not sent");
    EXPECT_EQ(texts[1], u"Can't find control");
    EXPECT_NE(texts[2].find(u"Invalid WPARAM=-5 in RG_WTEXT_ASK"), std::u16string::npos);
    for (size_t shown : form->boxes_at_reply)
        EXPECT_EQ(shown, 0u); // none was up while its sender waited
}

TEST_F(TAutomationTest, AMainWindowRunsOnlyTheMenuItemItFoundAndPosted) {
    auto* form = registered<TAutoMain>("TAutoMain");
    auto* popup = new TPopupMenu(form);
    auto* pop_item = new TMenuItem(form);
    pop_item->SetName(u"pPopItem");
    popup->Items()->Add(pop_item);
    form->SetPopupMenu(popup);
    std::vector<TObject*> contents, pops;
    // The handlers record who was passed as sender, which shows both how often an item ran and on
    // whose behalf.
    control<TMenuItem>(form, u"ContentsMN")->OnClick = [&](TObject* s) { contents.push_back(s); };
    pop_item->OnClick = [&](TObject* s) { pops.push_back(s); };

    // "pHelpMenu" gets the same -4 as a name that no item has, so the caller cannot tell the two
    // cases apart.
    EXPECT_EQ(send_name(form, RG_FIND_MENU, 0, "pHelpMenu", 9), (std::vector<std::int64_t>{-5, -4}));
    EXPECT_EQ(send_name(form, RG_FIND_MENU, 0, "pNoItem", 7), std::vector<std::int64_t>{-4});
    // Another item's address is never run, nor the found one's before its own message.
    EXPECT_EQ(result(form, RG_RUN_MENU, 0, reinterpret_cast<std::intptr_t>(control<TMenuItem>(form, u"AboutMN"))), 0);
    // 1 means the item was found and posted. Its click runs later from the message loop, so the
    // test has to wait for it.
    EXPECT_EQ(send_name(form, RG_FIND_MENU, 0, "ContentsMN", 10), (std::vector<std::int64_t>{-5, 1}));
    EXPECT_TRUE(wait_until([&] { return !contents.empty(); }, 20000));
    settle();
    // The handler receives the form as its sender, not the menu item.
    EXPECT_EQ(contents, std::vector<TObject*>{form});
    // The stored item is cleared once it has run, and that is what makes the repeated message
    // below do nothing.
    EXPECT_EQ(TBaseMainPeer::posted_menu_item(*form), nullptr);
    // Once run, the same item's address does nothing more.
    (void)result(form, RG_RUN_MENU, 0, reinterpret_cast<std::intptr_t>(control<TMenuItem>(form, u"ContentsMN")));
    settle();
    EXPECT_EQ(contents.size(), 1u);

    // Items of the form's popup menu are searched as well as those of its main menu.
    EXPECT_EQ(send_name(form, RG_FIND_MENU, 0, "pPopItem", 8), (std::vector<std::int64_t>{-5, 1}));
    EXPECT_TRUE(wait_until([&] { return !pops.empty(); }, 20000));
    EXPECT_EQ(pops.size(), 1u);
    // The base form's own messages reach a main window as well.
    EXPECT_EQ(send_name(form, RG_FIND_HANDLE, 0, "Bevel1", 6), std::vector<std::int64_t>{-1});
}

TEST_F(TAutomationTest, APeerOfAnotherUserIsRefusedAndLeavesNoState) {
    auto* form = registered<TAutoForm>("TAutoForm");
    auto* edit = add<TEdit>(form, u"pEightBy");
    // The sender runs as the current user, so expecting the next user number makes it the wrong
    // peer.
    plat::os::set_expected_peer_uid(::getuid() + 1);
    // Only the first of the two blocks is sent. Had the form kept it, the complete name sent at
    // the end would be assembled wrongly.
    EXPECT_EQ(ask(form, RG_FIND_HANDLE, 0, name_blocks("pEightBy", 8)[0]).substr(0, 2), "5:");
    plat::os::set_expected_peer_uid(0);
    // The refusal happens before the message reaches the form's Dispatch.
    EXPECT_TRUE(form->boxes_at_reply.empty());
    EXPECT_EQ(send_name(form, RG_FIND_HANDLE, 0, "pEightBy", 8), (std::vector<std::int64_t>{-5, handle_of(edit)}));
}

// A driving program clicks a control by its name: the rectangle is the control's own on the
// screen, found inside panels and for a control without a window, and never one of the
// negative codes.
TEST_F(TAutomationTest, ControlRectGivesTheNamedControlsScreenRectangle) {
    auto* form = registered<TAutoForm>("TAutoForm");
    form->SetBounds(40, 30, 400, 300);
    auto* panel = add<TPanel>(form, u"pPanel");
    panel->SetBounds(20, 50, 300, 200);
    auto* button = add<TButton>(panel, u"pEncryptButton", u"Go");
    button->SetBounds(15, 25, 90, 30);
    auto* image = new TImage(form);
    image->SetName(u"pImageButton");
    image->SetParent(form);
    image->SetBounds(200, 10, 64, 48);
    auto* hidden = add<TButton>(form, u"pHidden");
    hidden->Hide();
    form->Show();

    auto rect_of = [&](const std::string& name) {
        // Blocks before the last answer -5, so the rectangle or the error code is the last answer.
        const auto answers = send_name(form, ZV_CONTROL_RECT, 0, name, static_cast<int>(name.size()));
        return answers.empty() ? std::int64_t{0} : answers.back();
    };
    // Four 16-bit fields from the lowest bits up: x, y, width, height. For example 10, 20, 90, 30
    // gives 10 + (20 << 16) + (90 << 32) + (30 << 48). A height below 32768 leaves the sign bit
    // clear, so a rectangle cannot be mistaken for a negative code.
    auto packed = [](TPoint at, int width, int height) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(at.x) | static_cast<std::uint64_t>(at.y) << 16 |
                                         static_cast<std::uint64_t>(width) << 32 |
                                         static_cast<std::uint64_t>(height) << 48);
    };
    // Showing may scale the form to the screen's font: the controls' bounds as they are now.
    EXPECT_EQ(rect_of("pEncryptButton"),
              packed(panel->ClientToScreen({button->Left(), button->Top()}), button->Width(), button->Height()));
    EXPECT_EQ(rect_of("pImageButton"),
              packed(form->ClientToScreen({image->Left(), image->Top()}), image->Width(), image->Height()));
    EXPECT_GE(rect_of("pPanel"), 0);
    EXPECT_EQ(rect_of("TAutoForm"), packed(form->ClientToScreen({0, 0}), form->ClientWidth(), form->ClientHeight()))
        << "the form's class name: its inside";
    // A control that exists but is hidden answers -3, distinct from the -4 for an unknown name.
    EXPECT_EQ(rect_of("pHidden"), -3);
    EXPECT_EQ(rect_of("pNothing"), -4);
    // A long name takes more than one block: each but the last answers "not complete".
    EXPECT_EQ(send_name(form, ZV_CONTROL_RECT, 0, "pEncryptButton", 14).front(), -5);
    EXPECT_TRUE(form->boxes_at_reply.empty() ||
                std::all_of(form->boxes_at_reply.begin(), form->boxes_at_reply.end(), [](size_t n) { return n == 0; }));
}

} // namespace

// A form's table of handlers: each row is published under its name in the shape of its
// member, the arguments reach the member as the event passes them (a reference argument
// is the caller's own), and a derived form's override is the one that runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/base/handler_table.h"
#include "tests/forms/forms_fixture.h"

namespace {

// Each handler notes its call in calls, and those with a reference argument then write a value
// different from the one the test passes in, so a write that got lost on a copy would show.
class TTableBase : public TForm {
public:
    explicit TTableBase(TComponent* owner) : TForm(owner) {}
    String ClassName() const override { return u"TTableBase"; }
    void PublishHandlers() override {
        TForm::PublishHandlers();
        // The table is static, built once for the class, because it holds nothing but names and
        // member pointers; the object comes in when publish_handlers is given *this.
        static const THandlerRow<TTableBase> rows[] = {
            {u"pClick", &TTableBase::pClick},           {u"pKeyDown", &TTableBase::pKeyDown},
            {u"pKeyPress", &TTableBase::pKeyPress},     {u"pMouseDown", &TTableBase::pMouseDown},
            {u"pMouseMove", &TTableBase::pMouseMove},   {u"pClose", &TTableBase::pClose},
            {u"pCloseQuery", &TTableBase::pCloseQuery},
        };
        publish_handlers<TTableBase>(*this, rows);
    }
    virtual void pClick(TObject*) { calls.push_back("base click"); }
    void pKeyDown(TObject*, WORD& key, TShiftState shift) {
        // The values are noted before key is cleared, so the note shows what came in and the
        // caller's variable shows what went out.
        calls.push_back("key " + std::to_string(key) + " " + std::to_string(shift));
        key = 0;
    }
    void pKeyPress(TObject*, char16_t& key) {
        // std::to_string has no overload for char16_t, so the letter is promoted to an integer:
        // u'a' is noted as 97.
        calls.push_back("press " + std::to_string(key));
        key = u'x';
    }
    void pMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
        calls.push_back("down " + std::to_string(button) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void pMouseMove(TObject*, TShiftState, int x, int y) {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void pClose(TObject*, TCloseAction& action) {
        calls.push_back("close");
        action = caFree;
    }
    void pCloseQuery(TObject*, bool& can_close) {
        calls.push_back("query");
        can_close = false;
    }
    std::vector<std::string> calls;
};

// It adds no rows of its own: the inherited row holds &TTableBase::pClick, and a call through a
// pointer to a virtual member goes to the override of the object's own class.
class TTableForm : public TTableBase {
public:
    explicit TTableForm(TComponent* owner) : TTableBase(owner) {}
    String ClassName() const override { return u"TTableForm"; }
    void pClick(TObject*) override { calls.push_back("derived click"); }
};

// Null means one of two things: no row of that name, which also fails the expectation here, or a
// row held in another event shape, for which std::get_if gives null. The pointer leads into the
// handler the form returned, so it must not be used after the form is destroyed.
template <class Event> const Event* published(const TForm* form, const char16_t* name) {
    const THandler* handler = form->FindHandler(name);
    EXPECT_NE(handler, nullptr) << to_utf8(name);
    return handler ? std::get_if<Event>(handler) : nullptr;
}

using THandlerTableTest = TFormsTest;

TEST_F(THandlerTableTest, EveryShapeIsPublishedAndReachesItsMember) {
    auto* form = create_form<TTableForm>(nullptr);
    WORD key = 65;
    char16_t letter = u'a';
    TCloseAction action = caHide;
    bool can_close = true;

    // ASSERT_NE ends the test on a wrong shape, before the next line would dereference null. A
    // form left behind by such an early end is destroyed in the fixture's TearDown.
    ASSERT_NE(published<TNotifyEvent>(form, u"pClick"), nullptr);
    (*published<TNotifyEvent>(form, u"pClick"))(form);
    ASSERT_NE(published<TKeyEvent>(form, u"pKeyDown"), nullptr);
    (*published<TKeyEvent>(form, u"pKeyDown"))(form, key, 4);
    ASSERT_NE(published<TKeyPressEvent>(form, u"pKeyPress"), nullptr);
    (*published<TKeyPressEvent>(form, u"pKeyPress"))(form, letter);
    ASSERT_NE(published<TMouseEvent>(form, u"pMouseDown"), nullptr);
    (*published<TMouseEvent>(form, u"pMouseDown"))(form, mbRight, 0, 3, 5);
    ASSERT_NE(published<TMouseMoveEvent>(form, u"pMouseMove"), nullptr);
    (*published<TMouseMoveEvent>(form, u"pMouseMove"))(form, 0, 7, 9);
    ASSERT_NE(published<TCloseEvent>(form, u"pClose"), nullptr);
    (*published<TCloseEvent>(form, u"pClose"))(form, action);
    ASSERT_NE(published<TCloseQueryEvent>(form, u"pCloseQuery"), nullptr);
    (*published<TCloseQueryEvent>(form, u"pCloseQuery"))(form, can_close);

    // The derived form's click runs, never the base's it overrides.
    EXPECT_EQ(form->calls, (std::vector<std::string>{"derived click", "key 65 4", "press 97", "down 1 3,5", "move 7,9",
                                                     "close", "query"}));
    // What a handler writes into a reference argument is what the caller sees.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(letter, u'x');
    EXPECT_EQ(action, caFree);
    EXPECT_FALSE(can_close);
    EXPECT_EQ(form->FindHandler(u"pUnknown"), nullptr);
    destroy_object(form);
}

} // namespace

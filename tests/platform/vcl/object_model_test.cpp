/*
 * Checks the rules that components and controls keep among themselves: class names, ownership,
 * parentage, visibility, handles, focus and tab order. A component gets its owner in the
 * constructor and its parent later through SetParent, and the two relations are counted and
 * searched separately. Most tests build a small form this way, change one thing and compare a
 * control's own setting with what its window reports. Objects are freed with destroy_object, after
 * which pointers and handles may only be handed to the functions that test whether they are still
 * alive.
 */
#include "tests/platform/vcl/vcl_fixture.h"

#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tcontainers.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/ttimer.h"

namespace {

using TObjectModelTest = TVclTest;

TEST_F(TObjectModelTest, ClassNamesAreExactAndNotTheBaseClasses) {
    TForm* form = create_form<TSampleForm>(nullptr);
    auto* list = new TListBox(form);
    auto* checks = new TCheckListBox(form);
    auto* edit = new TEdit(form);
    EXPECT_EQ(form->ClassName(), u"TSampleForm");
    EXPECT_EQ(list->ClassName(), u"TListBox");
    EXPECT_EQ(checks->ClassName(), u"TCheckListBox");
    EXPECT_EQ(edit->ClassName(), u"TEdit");
    EXPECT_EQ(Application->ClassName(), u"TApplication");
    EXPECT_EQ((new TBitBtn(form))->ClassName(), u"TBitBtn");
}

TEST_F(TObjectModelTest, OwnerAndParentAreSeparateTreesInCreationOrder) {
    TForm* form = create_form<TSampleForm>(nullptr);
    // The form owns all four components, but only box and second are placed directly on it. So it
    // counts four components and two controls: first sits on box, and the timer has no parent at
    // all.
    auto* box = new TGroupBox(form);
    box->SetName(u"pBox");
    box->SetParent(form);
    auto* first = new TEdit(form);
    first->SetName(u"pFirst");
    first->SetParent(box);
    auto* second = new TLabel(form);
    second->SetName(u"pSecond");
    second->SetParent(form);
    auto* timer = new TTimer(form);

    ASSERT_EQ(form->ComponentCount(), 4);
    EXPECT_EQ(form->Components(0), box);
    EXPECT_EQ(form->Components(3), timer);
    ASSERT_EQ(form->ControlCount(), 2);
    EXPECT_EQ(form->Controls(0), box);
    EXPECT_EQ(form->Controls(1), second);
    ASSERT_EQ(box->ControlCount(), 1);
    EXPECT_EQ(box->Controls(0), first);
    EXPECT_EQ(first->Owner(), form);
    EXPECT_EQ(first->Parent(), box);
    // Found by name through the owner, whatever the parent, only as the type it is.
    EXPECT_EQ(find_component<TEdit>(form, u"pFirst"), first);
    EXPECT_EQ(find_component<TLabel>(form, u"pFirst"), nullptr);
    EXPECT_EQ(find_component<TEdit>(form, u"pNone"), nullptr);
    // The box is the parent of first and not its owner, so a search through the box finds nothing.
    EXPECT_EQ(find_component<TEdit>(box, u"pFirst"), nullptr);

    // Names are unique per owner; the same name under another owner is fine.
    EXPECT_THROW(second->SetName(u"pFirst"), Exception);
    TForm* other = create_form<TSampleForm>(nullptr);
    auto* same = new TEdit(other);
    EXPECT_NO_THROW(same->SetName(u"pFirst"));

    // Freeing a parent frees the controls on it; the owner's list forgets them.
    const std::uint64_t serial = first->Serial();
    destroy_object(box);
    EXPECT_FALSE(object_alive(first, serial));
    // Of the four components box and first are gone, which leaves second and the timer. Of the
    // form's two controls only second remains.
    EXPECT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(form->ControlCount(), 1);
}

TEST_F(TObjectModelTest, OwnVisibleAndEnabledDifferFromTheEffectiveState) {
    TForm* form = create_form<TSampleForm>(nullptr);
    auto* box = new TGroupBox(form);
    box->SetParent(form);
    auto* edit = new TEdit(form);
    edit->SetParent(box);
    // The form has to be shown first, otherwise Showing would be false whatever the box does.
    form->Show();

    EXPECT_TRUE(edit->Showing());
    box->SetVisible(false);
    // Hiding the box leaves the edit's own flag true; only the effective state and the real window
    // follow the parent. Enabled behaves the same way below, so making the box visible or enabled
    // again needs no change to the edit.
    EXPECT_TRUE(edit->Visible());
    EXPECT_FALSE(edit->Showing());
    EXPECT_FALSE(window_visible(edit->Handle()));
    box->SetVisible(true);

    box->SetEnabled(false);
    EXPECT_TRUE(edit->Enabled());
    EXPECT_FALSE(edit->EffectiveEnabled());
    EXPECT_FALSE(window_enabled(edit->Handle()));
    box->SetEnabled(true);
    EXPECT_TRUE(window_enabled(edit->Handle()));
}

TEST_F(TObjectModelTest, WindowedControlsHaveLiveHandlesAndGraphicControlsNone) {
    TForm* form = create_form<TSampleForm>(nullptr);
    std::vector<TControl*> windowed = {form,
                                       new TEdit(form),
                                       new TButton(form),
                                       new TMemo(form),
                                       new TComboBox(form),
                                       new TCheckListBox(form),
                                       new TGroupBox(form)};
    std::vector<HWND> seen;
    for (TControl* c : windowed) {
        // As an integer the handle can be held against the values it must never take: 1 and the
        // range from -5 to -1.
        const auto value = reinterpret_cast<std::intptr_t>(c->Handle());
        EXPECT_NE(c->Handle(), nullptr) << to_utf8(c->ClassName());
        EXPECT_NE(value, 1);
        EXPECT_FALSE(value >= -5 && value <= -1);
        EXPECT_EQ(find_handle(c->Handle()), c);
        // A count of 0 among the handles met so far proves this one is new. It is added only after
        // the check, or it would find itself.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), c->Handle()), 0);
        seen.push_back(c->Handle());
    }
    // These draw on their parent's window and have none of their own, so a null handle is the
    // expected answer.
    for (TControl* c : std::vector<TControl*>{new TLabel(form), new TBevel(form), new TShape(form), new TImage(form)})
        EXPECT_EQ(c->Handle(), nullptr) << to_utf8(c->ClassName());

    // A dead handle is detected, never followed.
    auto* edit = windowed[1];
    // Copied out before the control goes, since the handle cannot be asked for afterwards. Index 1
    // is the TEdit; index 0 is the form.
    const HWND handle = edit->Handle();
    destroy_object(edit);
    EXPECT_EQ(find_handle(handle), nullptr);
    EXPECT_FALSE(is_window(handle));
    EXPECT_FALSE(window_visible(handle));
    EXPECT_FALSE(object_alive(edit));
}

TEST_F(TObjectModelTest, FocusMovesOnlyToVisibleEnabledControls) {
    TForm* form = create_form<TSampleForm>(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    auto* hidden = new TEdit(form);
    hidden->SetParent(form);
    hidden->SetVisible(false);
    form->Show();
    // Lets waiting events run so that the form is really up before focus is asked for; the second
    // call does the same for the focus change before it is read back.
    Application->ProcessMessages();
    EXPECT_TRUE(focus_window(edit->Handle()));
    Application->ProcessMessages();
    EXPECT_EQ(focus_handle(), edit->Handle());
    EXPECT_TRUE(edit->Focused());
    // A refusal comes in two forms: focus_window returns false, while SetFocus on the control
    // throws.
    EXPECT_FALSE(focus_window(hidden->Handle()));
    EXPECT_THROW(hidden->SetFocus(), Exception);
}

TEST_F(TObjectModelTest, TabOrderFollowsCreationAndCanBeMoved) {
    TForm* form = create_form<TSampleForm>(nullptr);
    auto* a = new TEdit(form);
    a->SetParent(form);
    auto* b = new TEdit(form);
    b->SetParent(form);
    auto* c = new TButton(form);
    c->SetParent(form);
    EXPECT_EQ(a->TabOrder(), 0);
    EXPECT_EQ(c->TabOrder(), 2);
    // Moving the last control to the front shifts the others back by one: c goes from 2 to 0, a
    // from 0 to 1 and b from 1 to 2.
    c->SetTabOrder(0);
    EXPECT_EQ(c->TabOrder(), 0);
    EXPECT_EQ(a->TabOrder(), 1);
    EXPECT_EQ(b->TabOrder(), 2);
}

} // namespace

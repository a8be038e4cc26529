/*
 * Looks up a dialog's controls by the numeric id of their windows and checks showing, focus and
 * class tests made through such ids. The fixture builds one dialog with an edit, a combo box and a
 * group box that holds a second edit. That inner edit serves as the unknown item, because it
 * exists but is not a direct child of the dialog. Ids are read from live windows, so a test that
 * destroys the dialog takes handle and id beforehand.
 */
#include "tests/forms/forms_fixture.h"

#include "forms/controls/dialog_items.h"
#include "platform/vcl/tcontainers.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/vcl_testing.h"

namespace {

class TDialogItemsTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        dialog = create_form<TTestDialog>(nullptr);
        edit = add<TEdit>(dialog);
        combo = add<TComboBox>(dialog);
        box = add<TGroupBox>(dialog);
        inner = add<TEdit>(box);
    }
    // The dialog owns every control, whatever its parent, so destroying the dialog removes them
    // all. The parent alone decides whose child window, and so whose item, the control is.
    template <class T> T* add(TWinControl* parent) {
        auto* c = new T(dialog);
        c->SetParent(parent);
        return c;
    }
    short id_of(TWinControl* c) { return dialog_item_id(c->Handle()); }

    TTestDialog* dialog = nullptr;
    TEdit* edit = nullptr;
    TComboBox* combo = nullptr;
    TGroupBox* box = nullptr;
    TEdit* inner = nullptr;
};

TEST_F(TDialogItemsTest, ItemsAreTheDialogsOwnChildWindowsByTheirIds) {
    EXPECT_EQ(dialog_item(dialog->Handle(), id_of(edit)), edit->Handle());
    EXPECT_EQ(dialog_item(dialog->Handle(), id_of(box)), box->Handle());
    // A control inside a group box is the box's item, not the dialog's.
    EXPECT_EQ(dialog_item(dialog->Handle(), id_of(inner)), nullptr);
    EXPECT_EQ(dialog_item(box->Handle(), id_of(inner)), inner->Handle());
    EXPECT_EQ(dialog_item(dialog->Handle(), 0), nullptr);
    // Handle and id are kept as plain values, since neither object can be asked once the dialog is
    // destroyed.
    const HWND gone = dialog->Handle();
    const short id = id_of(edit);
    destroy_object(dialog);
    // A lookup in a window that no longer exists gives null, just like an unknown id.
    EXPECT_EQ(dialog_item(gone, id), nullptr);
}

TEST_F(TDialogItemsTest, ShowItemShowsItAndAnUnknownItemIsReported) {
    edit->SetVisible(false);
    combo->SetVisible(false);
    dialog->Show();
    show_item(dialog->Handle(), id_of(edit));
    EXPECT_TRUE(edit->Showing());
    EXPECT_FALSE(combo->Showing());
    EXPECT_TRUE(ui_->boxes.empty());

    show_item(dialog->Handle(), id_of(inner));
    EXPECT_TRUE(ui_->any_text_contains(u"Invalid item # in show_item()"));
    const HWND gone = dialog->Handle();
    const short id = id_of(combo);
    destroy_object(dialog);
    // The earlier report has the same text, so it is removed to make sure the next check sees a
    // new one.
    ui_->boxes.clear();
    show_item(gone, id);
    EXPECT_TRUE(ui_->any_text_contains(u"Invalid item # in show_item()"));
}

TEST_F(TDialogItemsTest, TheDialogTakesTheFocusOnlyWhenNoWindowHasIt) {
    // With all its controls hidden, the dialog has no child that could take the focus, so the
    // focus can only be on the dialog's own window.
    combo->SetVisible(false);
    box->SetVisible(false);
    edit->SetVisible(false);
    dialog->Show();
    auto* other = create_form<TTestDialog>(nullptr);
    other->Show();
    ASSERT_TRUE(wait_until([&] { return focus_handle() == other->Handle(); }, 20000));
    show_item(dialog->Handle(), id_of(combo));
    EXPECT_TRUE(combo->Showing());
    // Showing an item in one dialog must not pull the focus away from another window that has it.
    EXPECT_EQ(focus_handle(), other->Handle());

    // The window that had the focus goes away, and none of ours has it.
    other->SetVisible(false);
    if (!wait_until([&] { return focus_handle() == nullptr; }, 500))
        GTEST_SKIP() << "the desktop moved the focus on";
    // This is the same call as before, but now no window has the focus, and the dialog takes it.
    show_item(dialog->Handle(), id_of(edit));
    EXPECT_TRUE(wait_until([&] { return focus_handle() == dialog->Handle(); }, 20000));
}

TEST_F(TDialogItemsTest, EditBoxByItemIdFollowsTheWindowsClass) {
    EXPECT_TRUE(is_edit_box(dialog->Handle(), id_of(edit)));
    EXPECT_FALSE(is_edit_box(dialog->Handle(), id_of(combo)));
    EXPECT_TRUE(ui_->boxes.empty());
    // No such item: the window's class cannot be read.
    EXPECT_FALSE(is_edit_box(dialog->Handle(), id_of(inner)));
    EXPECT_TRUE(ui_->any_text_contains(u"Invalid list handle in list_type()"));
}

} // namespace

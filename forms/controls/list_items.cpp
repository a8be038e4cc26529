/*
 * Fills, clears and searches combo and list boxes through one set of calls and keeps the ticks of
 * a check list in step with a separate TCheckedState. checked_items turns a control into its item
 * list and reports a bad pointer on the way. Callers count items from 1, with 0 for no choice,
 * while the boxes count from 0. add_list_box fills an empty list only, so new_list_box clears it
 * first through refill. In toggling, the state leads, and the box and the count follow it.
 */
#include "forms/controls/list_items.h"

#include "forms/controls/control_kinds.h"
#include "foundation/ui/program_hooks.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tscreen.h"

namespace {

bool is_combo(const TControl* control) { return control->ClassName() == u"TComboBox"; }

// The combo box's items, else the list box's; null for a control that has neither.
TStrings* items_of(TControl* control) {
    if (is_combo(control))
        return static_cast<TComboBox*>(control)->Items();
    if (auto* list = dynamic_cast<TListBox*>(control))
        return list->Items();
    return nullptr;
}

int item_index(TControl* control) {
    if (is_combo(control))
        return static_cast<TComboBox*>(control)->ItemIndex();
    if (auto* list = dynamic_cast<TListBox*>(control))
        return list->ItemIndex();
    return -1;
}

void set_item_index(TControl* control, int index) {
    if (is_combo(control))
        static_cast<TComboBox*>(control)->SetItemIndex(index);
    else if (auto* list = dynamic_cast<TListBox*>(control))
        list->SetItemIndex(index);
}

// The control's items when it is live and has a list; a null or dead one is reported.
TStrings* checked_items(TControl* control, const char16_t* where) {
    if (which_ptr(control, where, nullptr) != 0)
        return nullptr;
    return items_of(control);
}

// The listed items pass through set_custom, on a copy; the extra item of add_last goes in
// unchanged.
void add_custom(TStrings* items, const char16_t* text) {
    TString t(text);
    set_custom(t);
    items->Add(t.Str_ptr() ? t.Str_ptr() : u"");
}

void add_last(TStrings* items, const char16_t* last) {
    if (last && last[0])
        items->Add(last);
}

template <class Fill> void refill(TControl* control, const char16_t* where, Fill fill) {
    TStrings* items = checked_items(control, where);
    if (!items)
        return;
    items->BeginUpdate();
    items->Clear();
    // The list is empty by now, as add_list_box demands, and its updates are still held back.
    fill();
    items->EndUpdate();
}

void set_mark(TCheckListBox* box, int i, TCheckedState& state) { box->SetChecked(i - 1, state.IsChecked(i)); }

// The flag and the count change together, so count stays equal to the number of ticks if it was so
// before.
void toggle_state(TCheckedState& state, int i, int& count) {
    if (state.IsChecked(i)) {
        state.Reset(i);
        --count;
    } else {
        state.Select(i);
        ++count;
    }
}

} // namespace

void TCheckedState::Init(int n) {
    State.Stretch(n, 1);
    for (int i = 1; i <= n; ++i)
        State[i] = false;
}

void add_list_box(TControl* control, const char16_t* const* items, const char16_t* last) {
    TStrings* list = checked_items(control, u"add_list_box(char)");
    if (!list || list->Count() > 0)
        return;
    list->BeginUpdate();
    // A null or empty entry ends the array, and one of them must be there; a null array adds just
    // last.
    for (int i = 0; items && items[i] && items[i][0]; ++i)
        add_custom(list, items[i]);
    add_last(list, last);
    list->EndUpdate();
}

void add_list_box(TControl* control, TListN<const char16_t*>& items) {
    TStrings* list = checked_items(control, u"add_list_box(TListN char)");
    if (!list || list->Count() > 0)
        return;
    list->BeginUpdate();
    for (int i = 1; i <= items.Upper() && items[i] && items[i][0]; ++i)
        add_custom(list, items[i]);
    list->EndUpdate();
}

void add_list_box(TControl* control, TListN<TString>& items, const char16_t* last) {
    TStrings* list = checked_items(control, u"add_list_box(TListN str)");
    if (!list || list->Count() > 0)
        return;
    list->BeginUpdate();
    // The first empty element ends the list: "A", "", "C" adds A alone, and then last.
    for (int i = 1; i <= items.Upper() && !items[i].IsEmpty(); ++i)
        add_custom(list, items[i].Str_ptr());
    add_last(list, last);
    list->EndUpdate();
}

void add_list_box(TControl* control, TListR<TString>& items, bool update) {
    TStrings* list = checked_items(control, u"add_list_box(TListR str)");
    if (!list || list->Count() > 0)
        return;
    if (update)
        list->BeginUpdate();
    for (int i = 1; i <= items.Upper() && !items[i].IsEmpty(); ++i)
        add_custom(list, items[i].Str_ptr());
    if (update)
        list->EndUpdate();
}

void clear_list_box(TControl* control) {
    refill(control, u"clear_list_box(TListN char)", [] {});
}

void new_list_box(TControl* control, const char16_t* const* items, const char16_t* last) {
    refill(control, u"new_list_box(char)", [&] { add_list_box(control, items, last); });
}
void new_list_box(TControl* control, TListN<const char16_t*>& items) {
    refill(control, u"new_list_box(TListN char)", [&] { add_list_box(control, items); });
}
void new_list_box(TControl* control, TListN<TString>& items, const char16_t* last) {
    refill(control, u"new_list_box(TListN)", [&] { add_list_box(control, items, last); });
}
void new_list_box(TControl* control, TListR<TString>& items) {
    // update is false since refill already holds BeginUpdate open.
    refill(control, u"new_list_box(TListR)", [&] { add_list_box(control, items, false); });
}

bool change_item(TControl* control, int n, const char16_t* text) {
    TStrings* items = checked_items(control, u"change_item");
    if (!items || n < 1 || n > items->Count())
        return false;
    items->BeginUpdate();
    items->SetStrings(n - 1, text ? text : u"");
    items->EndUpdate();
    return true;
}

bool select_item(TControl* control, int n) {
    TStrings* items = checked_items(control, u"select_item");
    if (!items || n < 0 || n > items->Count())
        return false;
    // n = 0 gives index -1, which takes the selection away; n equal to the count picks the last
    // item.
    set_item_index(control, n - 1);
    return true;
}

bool select_item(TControl* control, const char16_t* text) {
    TStrings* items = checked_items(control, u"select_item");
    if (!items)
        return false;
    const int index = text && text[0] ? items->IndexOf(text) : -1;
    // A text that is not found also takes the selection away and returns false; an empty or null
    // text does the same but counts as success.
    set_item_index(control, index);
    return index >= 0 || !text || !text[0];
}

int find_list_item(TControl* control) {
    if (!checked_items(control, u"find_list_item"))
        return 0;
    return item_index(control) + 1;
}

void get_list_item(TString& out, TControl* control) {
    // Cleared before the checks, so a bad control or no selection leaves an empty text and not the
    // old one.
    out = u"";
    TStrings* items = checked_items(control, u"get_list_item");
    if (!items)
        return;
    const int index = item_index(control);
    if (index >= 0 && index < items->Count())
        out = items->Strings(index).c_str();
}

bool item_checked(char16_t mark) { return mark == u'x' || mark == u'Y'; }
void check_item(char16_t& mark) { mark = u'x'; }
void uncheck_item(char16_t& mark) { mark = u'_'; }

void open_combo(TComboBox* combo) {
    if (!combo || !object_alive(combo) || combo->DroppedDown())
        return;
    combo->SetDroppedDown(true);
    // Passing through the cross cursor makes the arrow show over the opened list.
    if (Screen) {
        Screen->SetCursor(crCross);
        Screen->SetCursor(crArrow);
    }
}

void close_combo(TComboBox* combo) {
    if (combo && object_alive(combo) && combo->DroppedDown())
        combo->SetDroppedDown(false);
}

bool toggle_item(TCheckListBox* box, int& count, int maximum, TCheckedState& state, int partner) {
    const int i = find_list_item(box);
    if (i == 0)
        return true;
    // Adding a tick is refused at the limit: with maximum 3 and count 3 the box is set back and
    // false is returned. Taking a tick away is not limited, and maximum 0 means no limit.
    if (!state.IsChecked(i) && maximum != 0 && count >= maximum) {
        box->SetChecked(i - 1, false);
        return false;
    }
    toggle_state(state, i, count);
    set_mark(box, i, state);
    if (partner == 0)
        return true;
    const int p = partner < 0 ? -partner : partner;
    // With a positive partner the two end up opposite. If i is off and p on with count 1, i goes
    // on (2), both are now equal, so p goes off (1). A negative partner is flipped whatever its
    // state, so items that were alike stay alike.
    if (partner > 0 && state.IsChecked(i) != state.IsChecked(p))
        return true;
    toggle_state(state, p, count);
    set_mark(box, p, state);
    return true;
}

void select_all_none(TCheckedState& state, TCheckListBox* box, int& count, int n) {
    // Integer division: for n = 5 the half is 2, so count 1 ticks all and makes count 5, while
    // count 2 clears all and makes it 0.
    const bool check = count < n / 2;
    for (int i = 1; i <= n; ++i) {
        if (check)
            state.Select(i);
        else
            state.Reset(i);
        if (box)
            box->SetChecked(i - 1, check);
    }
    count = check ? n : 0;
}

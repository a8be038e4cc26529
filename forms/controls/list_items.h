#pragma once

// Filling, changing and reading the items of list boxes and combo boxes, counted from 1
// (0: none), and the check states kept beside a check list.

#include "foundation/lists/tlistn.h"
#include "foundation/lists/tlistr.h"
#include "foundation/text/tstring.h"

class TControl;
class TComboBox;
class TCheckListBox;

// One flag per item of a check list, 1..n; true means checked.
class TCheckedState {
public:
    TCheckedState() : State("State", 0) {}
    explicit TCheckedState(int n) : State("State", 0) { Init(n); }
    virtual ~TCheckedState() = default;
    TCheckedState(const TCheckedState&) = delete;
    TCheckedState& operator=(const TCheckedState&) = delete;

    virtual bool IsChecked(int i) { return State[i]; }
    virtual void Select(int i) { State[i] = true; }
    virtual void Reset(int i) { State[i] = false; }
    virtual int Num_ele() { return State.Num_ele(); }
    virtual void Stretch(int n) { State.Stretch(n, 1); }
    void Init(int n);

private:
    TListN<bool> State;
};

// The add forms fill only an empty item list: elements up to the first empty (or null) one
// pass through the program hook, then the last text, when given, as it stands.
void add_list_box(TControl* control, const char16_t* const* items, const char16_t* last);
void add_list_box(TControl* control, TListN<const char16_t*>& items);
void add_list_box(TControl* control, TListN<TString>& items, const char16_t* last);
void add_list_box(TControl* control, TListR<TString>& items, bool update);
void clear_list_box(TControl* control);
// Empties the item list and fills it again.
void new_list_box(TControl* control, const char16_t* const* items, const char16_t* last);
void new_list_box(TControl* control, TListN<const char16_t*>& items);
void new_list_box(TControl* control, TListN<TString>& items, const char16_t* last);
void new_list_box(TControl* control, TListR<TString>& items);

bool change_item(TControl* control, int n, const char16_t* text);
bool select_item(TControl* control, int n);
bool select_item(TControl* control, const char16_t* text);
int find_list_item(TControl* control);
void get_list_item(TString& out, TControl* control);

bool item_checked(char16_t mark);
void check_item(char16_t& mark);
void uncheck_item(char16_t& mark);

void open_combo(TComboBox* combo);
void close_combo(TComboBox* combo);

// Toggles the selected item within the maximum (0: none) and its partner (negative: always
// changes with it; positive: changes only to keep the pair in opposite states).
bool toggle_item(TCheckListBox* box, int& count, int maximum, TCheckedState& state, int partner);
// Checks all n items when fewer than half are checked, else clears them all.
void select_all_none(TCheckedState& state, TCheckListBox* box, int& count, int n);

/*
 * Keeps a list of choices, each a one-character code paired with a name, and shows it in a list
 * box, check list or combo box. A Setup call fills codes and names, a Display call links the
 * control and selects or marks entries, and the GetValue calls turn the user's choice back into
 * codes. Whether the checks object exists decides between single and multiple choice. Positions
 * are counted from 1 here, while the controls' rows count from 0. The free functions at the end
 * lend the keyboard focus to a long list so it can scroll and hand it back later, sharing three
 * globals with AutoOpen.
 */
#include "forms/attributes/attribute_list.h"

#include <algorithm>
#include <string>

#include "forms/base/base_form.h"
#include "forms/controls/list_items.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/text/text_compare.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/clock.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/tstrings.h"
#include "platform/vcl/window_messages.h"

// The scrolling state: the tick count from init_scroll, the window that had the focus before a
// list took it (null while no list holds it), and the list concerned.
uint32_t window_createD = 0;
HWND prev_focuS = nullptr;
TControl* list_controL = nullptr;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(window_createD, prev_focuS, list_controL);

namespace {

// Focus changes for scrolling are held off until this long after init_scroll.
constexpr uint32_t SCROLL_DELAY_MS = 500;

// Blanks out, ASCII letters upper-cased: how typed names are compared.
std::u16string squeezed(const char16_t* text) {
    // A null text gives an empty key. Only the blank is dropped, so tabs stay, and letters beyond
    // ASCII must match exactly.
    std::u16string s;
    for (const char16_t* p = text; p && *p; ++p)
        if (*p != u' ')
            s += (*p >= u'a' && *p <= u'z') ? static_cast<char16_t>(*p - 32) : *p;
    return s;
}

bool all_digits(const std::u16string& s) {
    // The empty test is needed because all_of holds for an empty text.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool has_other_than_blanks(const TString& text) {
    for (int i = 0; i < text.Length(); ++i)
        if (text.Str_ptr()[i] != u' ' && text.Str_ptr()[i] != u'\t')
            return true;
    return false;
}

TStrings* items_of(TControl* control) {
    // Null when the control is neither a list box nor a combo box, and also for a null control.
    if (auto* list = dynamic_cast<TListBox*>(control))
        return list->Items();
    if (auto* combo = dynamic_cast<TComboBox*>(control))
        return combo->Items();
    return nullptr;
}

int item_height(TControl* control) {
    auto* list = dynamic_cast<TListBox*>(control);
    // At least 1, because callers divide by it. Controls other than list boxes count as 16 pixels
    // a row.
    return list ? std::max(1, list->ItemHeight()) : 16;
}

bool scroll_time_passed() { return plat::os::tick_count() - window_createD >= SCROLL_DELAY_MS; }

// The mouse pointer in the client coordinates of the control's parent.
bool pointer_in_parent(const TControl* control, TPoint& p) {
    if (!control || !control->Parent() || !Mouse)
        return false;
    p = control->Parent()->ScreenToClient(Mouse->CursorPos());
    return true;
}

// The visible windowed sibling of that name.
TWinControl* visible_sibling(const TControl* control, const char16_t* name) {
    TWinControl* parent = control->Parent();
    for (int i = 0; parent && i < parent->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i)); w && w->Name() == name && w->Visible())
            return w;
    return nullptr;
}

} // namespace

TAttributeList::TAttributeList() = default;
TAttributeList::~TAttributeList() = default;

// ---- setting up

void TAttributeList::Setup(const char* code_text, const char16_t* const* name_array, bool multi, bool with_all) {
    codes = code_text ? code_text : "";
    const int n = codes.Length();
    // One slot more than there are codes: the last name stays empty, at the position that GetValue
    // reads as the extra entry. The name array must hold at least as many pointers as there are
    // codes, though single ones may be null.
    names.Stretch(n + 1);
    for (int i = 1; i <= n; ++i)
        names[i] = set_custom(name_array && name_array[i - 1] ? name_array[i - 1] : u"");
    names[n + 1] = u"";
    Setup(multi, with_all);
}

void TAttributeList::Setup(const char* code_text, TListN<TString>& source, int first, int count, bool multi,
                           bool with_all) {
    // Position k in code_text belongs to source[k], and the range runs from first to count, or to
    // the length of code_text when count is 0. With "ABCD", first 2 and count 0, the codes become
    // "BCD", with their names at 1 to 3 and an empty one at 4.
    const std::string all = code_text ? code_text : "";
    const int n = count != 0 ? count : static_cast<int>(all.size());
    // An empty range leaves the previous codes and names as they were.
    if (first > n)
        return;
    names.Stretch(n - first + 2);
    for (int i = 1; i <= names.Upper(); ++i)
        names[i] = u"";
    codes = u"";
    int at = 1;
    for (int k = first; k <= n; ++k) {
        const char code = k - 1 < static_cast<int>(all.size()) ? all[static_cast<size_t>(k - 1)] : '\0';
        const TString& name = source[k];
        // The first empty name or missing code ends the list, even if later positions are filled.
        if (name.IsEmpty() || code == '\0')
            break;
        names[at++] = set_custom(name.Str_ptr());
        codes << static_cast<char16_t>(static_cast<unsigned char>(code));
    }
    // Cuts the names to what was really taken, so that codes and names stay in step after an early
    // stop.
    names.Stretch(codes.Length() + 1);
    names[codes.Length() + 1] = u"";
    Setup(multi, with_all);
}

void TAttributeList::Setup(bool multi, bool with_all) {
    // The non-blank placeholder marks that an extra entry for all is wanted; Display replaces it
    // with the real wording.
    setup_text = with_all ? u"Not Setup" : u"";
    if (multi)
        SetupMulti();
    else
        checks.reset();
}

void TAttributeList::SetupMulti() {
    stretch_checks();
    selected = 0;
}

void TAttributeList::Setup(const TAttributeList& other) {
    // Takes over the choices and the mode, but not the other list's marks, limit or linked
    // control.
    codes = other.codes;
    names = other.names;
    setup_text = other.setup_text;
    if (other.checks)
        SetupMulti();
}

// Without checks the multiple-choice methods do nothing or report nothing marked, until a Setup or
// Display creates them again.
void TAttributeList::Release() { checks.reset(); }

void TAttributeList::stretch_checks() {
    if (!checks)
        checks = std::make_unique<TCheckedState>(Count());
    else
        checks->Stretch(Count());
}

// ---- looking up

char TAttributeList::code_at(int index) const {
    // Positions run from 1 to Count(); anything else gives '\0', which lets callers pass on a
    // failed lookup of 0 unchecked.
    return index >= 1 && index <= Count() ? static_cast<char>(codes.Str_ptr()[index - 1] & 0xFF) : '\0';
}

bool TAttributeList::has_code(const TString& text, char code) const {
    for (int i = 0; i < text.Length(); ++i)
        if (static_cast<char>(text.Str_ptr()[i] & 0xFF) == code)
            return true;
    return false;
}

int TAttributeList::Which(char code) const {
    // '\0' stands for the first entry, even when the list is empty, so callers must still compare
    // the result with Count(). An unknown code gives 0.
    if (code == '\0')
        return 1;
    for (int i = 1; i <= Count(); ++i)
        if (code_at(i) == code)
            return i;
    return 0;
}

int TAttributeList::IsValid(const char16_t* text, bool prefix) const {
    const std::u16string key = squeezed(text);
    // An empty text names nothing (as a prefix it would name every choice).
    if (key.empty())
        return 0;
    // A typed number also finds a name holding it in parentheses: "4 2" becomes "42" and matches a
    // name containing "(42)". This applies with or without prefix.
    const std::u16string number_key = all_digits(key) ? u"(" + key + u")" : std::u16string();
    // Counts down, so the last match wins. With prefix and the names "Mo" and "Monday", the text
    // "mo" gives 2, not 1.
    for (int i = Count(); i >= 1; --i) {
        const std::u16string name = squeezed(const_cast<TListN<TString>&>(names)[i].Str_ptr());
        if (name == key || (prefix && name.size() > key.size() && name.compare(0, key.size(), key) == 0) ||
            (!number_key.empty() && name.find(number_key) != std::u16string::npos))
            return i;
    }
    return 0;
}

char TAttributeList::Abbrev(int index) const { return code_at(index); }

char TAttributeList::Abbrev(const char16_t* text, bool prefix) const { return code_at(IsValid(text, prefix)); }

const char16_t* TAttributeList::NameCh(char code) const {
    // The range check covers the 1 that Which returns for '\0' on an empty list.
    const int i = Which(code);
    return i >= 1 && i <= Count() ? NameInt(i) : nullptr;
}

const char16_t* TAttributeList::NameInt(int index) const {
    if (index < 1 || index > Count())
        return nullptr;
    // The text belongs to the stored name, so the pointer must not be kept across another Setup.
    // The cast serves only to index the list; nothing is changed through it.
    return const_cast<TListN<TString>&>(names)[index].Str_ptr();
}

bool TAttributeList::AreValid(TString& text, const char16_t* ignore, TString* bad) const {
    bool ok = true;
    const TString ignored(ignore ? ignore : u"");
    // Runs backwards so that taking a character out does not shift those still to be checked; bad
    // therefore collects them in reverse order. With codes "AB", the text "A,XB" becomes "AB", X
    // goes to bad, and the result is false.
    for (int i = text.Length() - 1; i >= 0; --i) {
        const char16_t c = text.Str_ptr()[i];
        const char low = static_cast<char>(c & 0xFF);
        if (low == '\0' || has_code(codes, low))
            continue;
        text.Takeout(i, 1);
        const char16_t one[2] = {c, u'\0'};
        // Characters below '0', such as blanks and commas, count as separators: they are removed
        // without being an error, like those in ignore.
        if (c < u'0' || (ignore && ignored.Contains(one)))
            continue;
        ok = false;
        if (bad)
            *bad << c;
    }
    return ok;
}

bool TAttributeList::AreValid(TListN<TString>& list, TString& found_codes, const char16_t* ignore, TString* bad) const {
    found_codes = u"";
    bool ok = true;
    const TString ignored(ignore ? ignore : u"");
    // Backwards because entries are removed on the way, so found_codes comes out in reverse list
    // order. Recognised and ignored entries leave the list; unknown ones stay in it. With One=A
    // and Two=B, the list "two", "xyz", "one" gives "AB" and keeps "xyz".
    for (int i = list.Upper(); i >= list.Lower(); --i) {
        const TString item(list[i]);
        if (const int k = IsValid(item.Str_ptr(), false)) {
            found_codes << static_cast<char16_t>(static_cast<unsigned char>(code_at(k)));
            (void)list.Remove(i);
            continue;
        }
        // The entry is looked for inside the ignore text, so any part of that text is ignored too.
        if (ignore && ignored.Contains(item.Str_ptr(), match_flag::no_case)) {
            (void)list.Remove(i);
            continue;
        }
        ok = false;
        // An unknown entry whose text already occurs in bad is not added again.
        if (bad && !bad->Contains(item.Str_ptr(), match_flag::no_case)) {
            if (!bad->IsEmpty())
                *bad << u'\n';
            *bad << u"   " << item;
        }
    }
    return ok;
}

int TAttributeList::ShowDesc(TString& result, const char* shown_codes) const {
    result = u"";
    const TString wanted(shown_codes ? shown_codes : "");
    // The count starts at 1, so an empty result still reports one line.
    int lines = 1;
    int line_start = 0;
    for (int i = 1; i <= Count(); ++i) {
        const char code = code_at(i);
        if (code == '\0' || !has_code(wanted, code))
            continue;
        // The length is tested before an entry is added, so entries are never split, but a line
        // can grow past 81 characters by its last entry. Entries follow the order of the list, not
        // that of shown_codes.
        if (result.Length() - line_start >= 81) {
            result << u'\n';
            line_start = result.Length();
            ++lines;
        }
        result << u"   " << static_cast<char16_t>(static_cast<unsigned char>(code)) << u"=" << NameInt(i);
    }
    return lines;
}

// ---- on screen

void TAttributeList::Display(TControl* list, char code, bool first_when_absent) {
    linked = list;
    if (!list)
        return;
    if (Count() == 0) {
        list->SetVisible(false);
        return;
    }
    bool changed = false;
    // The extra entry names the current default: if code 'B' is named Blue, it reads "All =>
    // Blue". An unknown code leaves the part after the arrow empty.
    if (has_other_than_blanks(setup_text)) {
        TString all(u"All => ");
        if (const char16_t* name = Which(code) ? (code == '\0' ? NameInt(1) : NameCh(code)) : nullptr)
            all << name;
        changed = all != setup_text;
        setup_text = all;
    }
    const char16_t* extra = setup_text.IsEmpty() ? nullptr : setup_text.Str_ptr();
    TStrings* items = items_of(list);
    // A filled control is rebuilt only if the wording of the extra entry changed; otherwise its
    // rows are kept and just the selection is set.
    if (changed)
        new_list_box(list, names, extra);
    else if (!items || items->Count() == 0)
        add_list_box(list, names, extra);
    int item = Which(code);
    if (item == 0 && first_when_absent)
        item = 1;
    (void)select_item(list, item);
}

void TAttributeList::Display(TControl* list, const TString& selected_codes, TLabel*, int selection_limit) {
    linked = list;
    limit = selection_limit;
    if (!list)
        return;
    if (Count() == 0) {
        list->SetVisible(false);
        if (TControl* beside = find_control(list->Parent(), u"TLabel", list->Name().c_str(), 2))
            beside->SetVisible(false);
        return;
    }
    if (!checks)
        checks = std::make_unique<TCheckedState>(Count());
    // A limit of 0, or one beyond the list, means that every entry may be marked.
    if (limit == 0 || limit > Count())
        limit = Count();
    selected = 0;
    int first = 0;
    for (int i = 1; i <= Count(); ++i) {
        const char code = code_at(i);
        // Marks are given in list order until the limit is reached, and all other entries are
        // reset. With codes "ABCD", a limit of 2 and "DCA" selected, A and C are marked and D is
        // dropped.
        if (selected < limit && code != '\0' && has_code(selected_codes, code)) {
            checks->Select(i);
            ++selected;
            if (first == 0)
                first = i;
        } else {
            checks->Reset(i);
        }
    }
    const int h = item_height(list);
    // Only a list at least two rows high is resized here; a lower one counts as collapsed and is
    // handled in Show.
    if (list->Height() >= 2 * h) {
        const String& name = list->Name();
        // Zero rows means the height stays as it is. Otherwise six rows of 16 pixels give 100 with
        // the 4 added, cut down if the parent has less room below the list's top.
        const int rows = name == u"pReasonsLX" ? 4 : (name == u"pTelNumLX" || name == u"pEmailLX") ? 0 : 6;
        if (rows > 0 && list->Parent()) {
            const int room = list->Parent()->ClientHeight() - list->Top() - OBJ_GAP;
            list->SetHeight(std::min(rows * h + 4, room));
        }
    }
    Show(first);
}

int TAttributeList::first_checked() const {
    for (int i = 1; checks && i <= Count(); ++i)
        if (checks->IsChecked(i))
            return i;
    return 0;
}

void TAttributeList::collapse(int h) {
    // One and a half rows stays under the two-row height by which Show and AutoOpen recognise a
    // collapsed list: 24 against 32 for rows of 16. The linked control must not be null here.
    linked->SetHeight(h * 3 / 2);
    ShowFirst();
}

void TAttributeList::Show(int first_item) {
    auto* box = dynamic_cast<TCheckListBox*>(linked);
    if (!box) {
        debug_msg(u"TAttributeList is not linked to a TCheckListBox", 1);
        return;
    }
    if (box->Items()->Count() == 0)
        add_list_box(box, names, nullptr);
    else
        new_list_box(box, names, nullptr);
    // Box rows count from 0 and marks from 1. Rows beyond the codes are left unmarked.
    for (int i = 0; i < box->Items()->Count(); ++i)
        box->SetChecked(i, checks && i + 1 <= Count() && checks->IsChecked(i + 1));
    const int h = item_height(box);
    if (box->Height() < 2 * h)
        collapse(h);
    (void)select_item(box, first_item);
    // No row stays current, as the check marks alone carry the choice.
    box->SetItemIndex(-1);
}

void TAttributeList::ReDisplay() {
    auto* box = dynamic_cast<TCheckListBox*>(linked);
    if (!checks || !box)
        return;
    // Copies the marks into the existing rows without rebuilding them; the smaller count guards
    // against a box and a list of different lengths.
    for (int i = std::min(Count(), box->Items()->Count()); i >= 1; --i)
        box->SetChecked(i - 1, checks->IsChecked(i));
}

void TAttributeList::Shrink() {
    if (linked)
        linked->SetHeight(item_height(linked) * 3 / 2);
}

void TAttributeList::ShowFirst() {
    auto* box = dynamic_cast<TListBox*>(linked);
    if (!box)
        return;
    const int first = first_checked();
    // Brings the first marked entry to the top, so that it is what a collapsed list shows.
    box->SetTopIndex(first > 0 ? first - 1 : 0);
    box->SetItemIndex(-1);
}

bool TAttributeList::ToggleItem(int index) {
    if (!checks || !linked)
        return false;
    if (auto* combo = dynamic_cast<TComboBox*>(linked)) {
        TPoint p;
        if (!pointer_in_parent(combo, p))
            return true;
        // The accepted area is the combo box plus the rows its open list can show. A combo box
        // reaches no toggling below: it gives true for a click outside and false for one inside.
        const int shown = std::min(combo->DropDownCount(), combo->Items()->Count());
        // A click outside the open list changes nothing.
        if (p.x < combo->Left() || p.x > combo->Left() + combo->Width() || p.y < combo->Top() ||
            p.y > combo->Top() + combo->Height() + shown * item_height(combo))
            return true;
    }
    auto* box = dynamic_cast<TCheckListBox*>(linked);
    return box ? toggle_item(box, selected, limit, *checks, index) : false;
}

void TAttributeList::SelectAllNone() {
    if (auto* box = dynamic_cast<TCheckListBox*>(linked); box && checks)
        select_all_none(*checks, box, selected, limit);
}

void TAttributeList::AutoOpen() {
    auto* box = dynamic_cast<TListBox*>(linked);
    TPoint p;
    if (!box || !box->Visible() || !pointer_in_parent(box, p))
        return;
    const int h = item_height(box);
    const int left = box->Left(), top = box->Top(), right = left + box->Width(), bottom = top + box->Height();
    const int count = box->Items()->Count();
    // A collapsed list opens on the second call in a row that finds the pointer inside it; leaving
    // it starts the count again.
    if (box->Height() < 2 * h) {
        const bool inside = p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
        if (!inside) {
            hover = 0;
            return;
        }
        if (++hover < 2)
            return;
        // Short lists grow by one row less than they have entries, long ones by 14 rows. From 24
        // pixels with rows of 16, 5 entries give 88 and 20 entries give 248.
        box->SetHeight(box->Height() + (count >= 16 ? 14 : count - 1) * h);
        box->SetTopIndex(0);
        box->SetItemIndex(-1);
        // Must be set before focus_scroll, which reads the list from here.
        list_controL = box;
        if (count > box->Height() / h)
            focus_scroll();
        return;
    }
    // An open list stays open within a margin of one row to the left and above, and two rows to
    // the right and below, so small slips of the pointer do not close it.
    if (p.x >= left - h && p.x <= right + 2 * h && p.y >= top - h && p.y <= bottom + 2 * h)
        return;
    collapse(h);
    hover = 0;
    // The height is read after collapsing, so this holds for nearly any list of more than one
    // entry. With no earlier focus remembered, the focus moves to a visible sibling instead.
    if (count > box->Height() / h && !prev_focuS) {
        TWinControl* next = visible_sibling(box, u"pFind");
        if (!next)
            next = visible_sibling(box, u"pOk");
        if (next)
            (void)focus_window(next->Handle());
    }
    // A list that had taken the focus for scrolling gives it back to the window remembered.
    if (list_controL && scroll_time_passed() && prev_focuS) {
        (void)focus_window(prev_focuS);
        prev_focuS = nullptr;
        list_controL = nullptr;
    }
}

char TAttributeList::GetValue() {
    if (!linked)
        return ' ';
    // A blank result means nothing usable is selected. The position just after the last code is
    // the extra entry, which gives '*' if its text is set.
    const int k = find_list_item(linked);
    if (k <= 0)
        return ' ';
    if (k == Count() + 1)
        return has_other_than_blanks(setup_text) ? '*' : '\0';
    return k <= Count() ? code_at(k) : ' ';
}

TString TAttributeList::GetName() {
    const int k = linked ? find_list_item(linked) : 0;
    // The extra entry lies outside the range of NameInt and so gives an empty text, as does no
    // selection.
    const char16_t* name = NameInt(k);
    return TString(name ? name : u"");
}

void TAttributeList::GetValue(TString& result) const {
    // In single-choice mode the caller's text is left untouched, not emptied.
    if (!checks)
        return;
    result = u"";
    for (int i = 1; i <= Count(); ++i)
        if (checks->IsChecked(i))
            result << static_cast<char16_t>(static_cast<unsigned char>(code_at(i)));
}

void TAttributeList::NoDuplicates(TAttributeList& other) {
    if (!checks || !other.checks)
        return;
    bool any = false;
    for (int i = 1; i <= Count(); ++i) {
        // Entries are matched by code, since the two lists may order them differently. The mark is
        // removed here and kept in the other list: A and C here against C and D there leaves A.
        const int j = other.Which(code_at(i));
        if (checks->IsChecked(i) && j >= 1 && j <= other.Count() && other.checks->IsChecked(j)) {
            checks->Reset(i);
            // Keeps the number of marks in step with checks, as it is weighed against the limit.
            --selected;
            any = true;
        }
    }
    if (any)
        Show(first_checked());
}

// ---- scrolling

void init_scroll() {
    // Starts the delay anew and forgets any borrowed focus without giving it back.
    window_createD = plat::os::tick_count();
    prev_focuS = nullptr;
    list_controL = nullptr;
}

void focus_scroll() {
    auto* list = dynamic_cast<TListBox*>(list_controL);
    // A remembered window means the focus is already borrowed; taking it again would remember the
    // list itself.
    if (!list || prev_focuS || !scroll_time_passed())
        return;
    // A list that shows all its rows has nothing to scroll and does not take the focus.
    if (list->Items()->Count() <= list->Height() / item_height(list))
        return;
    // The old focus has to be read before the list takes it.
    prev_focuS = focus_handle();
    (void)focus_window(list->Handle());
}

bool exit_scroll(TWinControl* control) {
    if (!list_controL || !scroll_time_passed() || !prev_focuS)
        return false;
    TPoint p;
    // The control must have the same parent as the list, because the pointer is compared with the
    // list's position in those coordinates.
    if (control && pointer_in_parent(control, p)) {
        const TControl* l = list_controL;
        // With the pointer over the rows, leaving out the edges and the scroll bar strip, the
        // focus stays with the list and the remembered window is dropped. Elsewhere the focus goes
        // back and the result is true.
        if (p.x >= l->Left() + OBJ_GAP && p.x <= l->Left() + l->Width() - SCROLL_WIDTH && p.y >= l->Top() + OBJ_GAP &&
            p.y <= l->Top() + l->Height() - OBJ_GAP) {
            list_controL = nullptr;
            prev_focuS = nullptr;
            return false;
        }
    }
    (void)focus_window(prev_focuS);
    list_controL = nullptr;
    prev_focuS = nullptr;
    return true;
}

bool key_scroll(int key) {
    // False tells the caller that no focus was borrowed or the delay still runs, so the key was
    // not passed on.
    if (!scroll_time_passed() || !prev_focuS)
        return false;
    // The copy keeps both calls on the same window, even if the change of focus alters the global.
    // The typed character is then posted to the window that had the focus before the list.
    const HWND target = prev_focuS;
    (void)focus_window(target);
    (void)post_message(target, WM_CHAR, static_cast<std::uintptr_t>(key), 0);
    return true;
}

/*
 * Lets several date boxes share one pop-up month calendar that opens beside the box in use and
 * writes the clicked date into it. The boxes' enter, click, mouse and exit events lead to
 * ShowCalendar and HideCalendar, while clicks in the calendar go through ClickActions back to the
 * box. current_box, a 1-based index into two parallel lists, ties these paths together and has to
 * name the right box before a date is written or a moved box is put back. A saved counter follows
 * the user's habits: opening and picking raise it, closing by click or typing lower it, and once
 * high enough it makes the calendar open on entry.
 */
#include "forms/calendar/add_calendar.h"

#include <algorithm>

#include "forms/controls/control_values.h"
#include "forms/text/layout_measures.h"
#include "foundation/dates/date_parse.h"
#include "foundation/dates/date_text.h"
#include "foundation/dates/date_time.h"
#include "foundation/dates/tymd.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/message_table.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/tcalendar.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tfont.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tscreen.h"

// The calendar constructed or linked last; a plain pointer that the destructor clears if it still
// points to the dying object.
TAddCalendar* calendaRP = nullptr;
TAddCalendar* prev_calendaRP = nullptr;
// Points to a counter kept elsewhere. While it is null, counter() reads 0 and nothing is counted
// or saved.
int* AUTO_calendarP = nullptr;
char reseller_typE = 0;
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(calendaRP, prev_calendaRP, AUTO_calendarP, reseller_typE);

namespace {

constexpr int AUTO_OPEN = 6; // the counter from which tabbing in opens the calendar
// Two above AUTO_OPEN, so a user at the maximum has to lower the counter three times (8, 7, 6, 5)
// before entry stops opening the calendar.
constexpr int AUTO_MAX = 8;

int counter() { return AUTO_calendarP ? *AUTO_calendarP : 0; }

void show_hint(TEdit* box, int id) {
    const char16_t* text = emsG[id].Str_ptr();
    box->SetHint(text ? text : u"");
    box->SetShowHint(true);
}

void report_index(int index, const char* where, int flags, int boxes) {
    TString text(u"WhichBox (=");
    text << index << where << flags << u" or 1-" << boxes << u")";
    debug_msg(text.Str_ptr(), 1);
}

} // namespace

// The box may be null; then nothing is listed and the calendar has no parent.
TAddCalendar::TAddCalendar(TEdit* box, TLabel* label_, bool month_day_only, bool attach_handlers) {
    Add(box, month_day_only, attach_handlers);
    label = label_;
    calendaRP = this;
    TWinControl* parent = box ? box->Parent() : nullptr;
    // Owned by the box's parent, so it can be destroyed before this object; the destructor checks
    // for that.
    calendar = new TMonthCalendar(parent);
    calendar->SetVisible(false);
    calendar->SetParent(parent);
    if (box)
        calendar->SetName(box->Name() + u"Calendar");
    calendar->OnClick = [this](TObject* s) { ClickCalendar(s); };
    calendar->OnDblClick = [this](TObject* s) { DoubleClickCalendar(s); };
    calendar->OnMouseEnter = [this](TObject* s) { MouseEnter(s); };
    calendar->OnMouseLeave = [this](TObject* s) { MouseLeave(s); };
    // Keeps the Tab key moving between the boxes instead of stopping in the calendar.
    calendar->SetTabStop(false);
    calendar->Font()->SetName(u"Arial Narrow");
    calendar->Font()->SetSize(6);
    calendar->Font()->SetStyle(0);
    calendar->SetAutoSize(true);
    today = TYmd(0).date;
    // Undoes the 1 that Add may have set: no box is current until one is entered or shown.
    current_box = 0;
    entered = false;
    // -1 means that no box has been moved to make room.
    saved_top = -1;
    year = month = 0;
    active = true;
}

// The handlers capture this, so they are removed from every hooked box that still exists; one left
// in place would call into a destroyed object.
TAddCalendar::~TAddCalendar() {
    for (TEdit* box : hooked_boxes) {
        if (!object_alive(box))
            continue;
        box->OnEnter = nullptr;
        box->OnClick = nullptr;
        box->OnExit = nullptr;
        box->OnMouseEnter = nullptr;
        box->OnMouseLeave = nullptr;
    }
    prev_edit_boXP = nullptr;
    if (calendaRP == this)
        calendaRP = nullptr;
    if (prev_calendaRP == this)
        prev_calendaRP = nullptr;
    if (object_alive(calendar))
        destroy_object(calendar);
}

// Returns the 1-based position of the first match, or 0 for a box not listed.
int TAddCalendar::index_of(const TEdit* box) {
    for (int i = 1; i <= pEditList.Upper(); ++i)
        if (pEditList[i] == box)
            return i;
    return 0;
}

TEdit* TAddCalendar::box_at(int index) { return index >= 1 && index <= pEditList.Upper() ? pEditList[index] : nullptr; }

void TAddCalendar::Add(TEdit* box, bool month_day_only, bool attach_handlers) {
    if (!box)
        return;
    if (attach_handlers) {
        box->OnEnter = [this](TObject* s) { EnterEditBox(s); };
        box->OnClick = [this](TObject* s) { ClickEditBox(s); };
        box->OnExit = [this](TObject* s) { ExitEditBox(s); };
        box->OnMouseEnter = [this](TObject* s) { MouseEnterEditBox(s); };
        box->OnMouseLeave = [this](TObject* s) { MouseExitEditBox(s); };
        hooked_boxes.push_back(box);
        // The hint is offered only while the calendar does not open by itself, and a box already
        // showing a hint keeps its own.
        if (counter() < AUTO_OPEN && !box->ShowHint())
            show_hint(box, 309);
    }
    // Both lists grow together, so one index serves the box and its flag.
    pEditList.Add(box);
    MonthDayOnly.Add(month_day_only);
    if (current_box == 0)
        current_box = 1;
}

void TAddCalendar::SetMonthDayOnly(TEdit* box, bool on) {
    const int i = index_of(box);
    if (i < 1 || i > MonthDayOnly.Upper()) {
        debug_msg(u"Index to pEditList (=%d) is out of range", i, 0, 1);
        return;
    }
    MonthDayOnly[i] = on;
}

// True only if the calendar is open for this very box, not for another one in the list.
bool TAddCalendar::Visible(TEdit* box) const {
    if (!calendar || !calendar->Visible() || current_box < 1 || current_box > pEditList.Upper())
        return false;
    return const_cast<TListN<TEdit*>&>(pEditList)[current_box] == box;
}

void TAddCalendar::IncreaseAuto() {
    // The setting is saved only when the counter really changes, not at its limit.
    if (AUTO_calendarP && *AUTO_calendarP < AUTO_MAX) {
        ++*AUTO_calendarP;
        save_perm();
    }
}

void TAddCalendar::DecreaseAuto() {
    if (AUTO_calendarP && *AUTO_calendarP > 0) {
        --*AUTO_calendarP;
        save_perm();
    }
}

void TAddCalendar::ShowCalendar(TEdit* box, bool just_entered) {
    if (!box || !calendar)
        return;
    const int i = index_of(box);
    // The calendar is open for this box now: a box it moves is the one put back.
    if (i > 0)
        current_box = i;
    const bool month_day = i >= 1 && i <= MonthDayOnly.Upper() && MonthDayOnly[i];
    int32_t d = get_date_item(box, month_day, 'G', false);
    // Dates are numbers of the form yyyymmdd: 20240315 splits into 2024, 3 and 15. Without a
    // usable date the calendar opens on today.
    if (d <= 0)
        d = today;
    int y = d / 10000;
    // A box without a year opens on the current year's month.
    if (y == 0)
        y = today / 10000;
    const int m = std::clamp((d % 10000) / 100, 1, 12);
    const int day = d % 100;
    TDateTime date = 0;
    // A day the month lacks, such as 30 February, fails to encode, and the calendar falls back to
    // the first of that month.
    if (encode_date(y, m, std::max(day, 1), date) || encode_date(y, m, 1, date))
        calendar->SetDate(date);
    year = static_cast<short>(y);
    month = static_cast<short>(m);
    calendar->SetVisible(true);
    calendar->BringToFront();
    SetPos(box);
    // Opening counts as the user's wish only if it did not come from entering the box and nothing
    // has been typed in it.
    if (!box->Modified() && !just_entered)
        IncreaseAuto();
    show_hint(box, 310);
    // Emptied so that moving the mouse into the calendar writes nothing until a date has been
    // clicked.
    last_text = u"";
}

// Centres the calendar on the box within the parent's margins and tries below, then above. If
// neither fits, the first pass moves the box and the second places the calendar.
void TAddCalendar::SetPos(TEdit* box) {
    TWinControl* area = box ? box->Parent() : nullptr;
    if (!area || !calendar)
        return;
    const int cw = calendar->Width();
    const int ch = calendar->Height();
    int left = box->Left() - (cw - box->Width()) / 2;
    left = std::max(OBJ_GAP, std::min(left, area->ClientWidth() - OBJ_GAP - cw));
    for (int pass = 0; pass < 2; ++pass) {
        const int below = box->Top() + box->Height() - 2;
        if (below + ch - area->ClientHeight() < 1) {
            calendar->SetBounds(left, below, cw, ch);
            return;
        }
        const int above = box->Top() - ch;
        // Once a box has been moved, the place above is accepted regardless, so it is not moved a
        // second time before HideCalendar restores it.
        if (above >= 0 || saved_top >= 0) {
            calendar->SetBounds(left, above, cw, ch);
            return;
        }
        // Guarantees height for the box and the calendar together, so moving the box up below
        // cannot give it a negative Top.
        if (area->ClientHeight() < ch + box->Height())
            area->SetClientHeight(ch + box->Height());
        saved_top = box->Top();
        const int s = box->Top() + box->Height() + ch - area->ClientHeight();
        // Takes the shorter move. With a client height of 200, a calendar of 150 and a box 20
        // high, Top 60 moves up 30 to fit the calendar below, while Top 100 moves down to 150 to
        // fit it above.
        if (s < ch - box->Top())
            box->SetTop(box->Top() - s);
        else
            box->SetTop(ch);
    }
}

void TAddCalendar::HideCalendar() {
    if (calendar)
        calendar->SetVisible(false);
    year = month = 0;
    // The box put back is the one at current_box, so that index must still name the moved box when
    // this runs.
    if (saved_top >= 0) {
        if (TEdit* box = box_at(current_box))
            box->SetTop(saved_top);
        saved_top = -1;
    }
}

void TAddCalendar::ClickCalendar(TObject*) {
    ClickActions();
    IncreaseAuto();
}

void TAddCalendar::ClickActions() {
    // The month before the click is kept so that DoubleClickCalendar can tell picking a day from
    // turning the month.
    prev_year = year;
    prev_month = month;
    int y = 0, m = 0, d = 0;
    decode_date(calendar->Date(), y, m, d);
    year = static_cast<short>(y);
    month = static_cast<short>(m);
    if (current_box < 1 || current_box > MonthDayOnly.Upper() || current_box > pEditList.Upper()) {
        report_index(current_box, ") is out of range in ClickActions()\n(Should be 1-", MonthDayOnly.Num_ele(),
                     pEditList.Num_ele());
        return;
    }
    const bool month_day = MonthDayOnly[current_box];
    // Year 0 marks a date without a year, so 15 March becomes 315 in a month-and-day box.
    const int shown_year = month_day || y == 0 ? 0 : std::clamp(y, 1500, 9999);
    int32_t date = shown_year * 10000 + std::clamp(m, 1, 12) * 100 + std::clamp(d, 1, 31);
    TString text;
    if (month_day)
        append_date(text, date, false, false, false, false);
    else
        set_date(text, date, true, false);
    // The same date again leaves the box and its caret untouched.
    if (text == last_text)
        return;
    TEdit* box = pEditList[current_box];
    set_item(box, text.Str_ptr());
    box->SetSelStart(text.Length());
    last_text = text;
}

void TAddCalendar::DoubleClickCalendar(TObject*) {
    // Two quick clicks that turn the month leave the calendar open; a double click within one
    // month closes it.
    if (year == prev_year && month == prev_month)
        HideCalendar();
}

void TAddCalendar::EnterEditBox(TObject* sender) {
    if (!active)
        return;
    if (!AUTO_calendarP) {
        debug_msg(u"AUTO_calendarP was not initialized", 1);
        return;
    }
    auto* box = dynamic_cast<TEdit*>(static_cast<TControl*>(sender));
    if (!box)
        return;
    // Cleared on entry so that ExitEditBox can tell whether the user typed.
    box->SetModified(false);
    current_box = index_of(box);
    if (reseller_typE == 'G' && label) {
        label->SetBounds(box->Left() + box->Width(), box->Top(), label->Width(), label->Height());
        label->Font()->SetSize(12);
        label->SetVisible(true);
    }
    entered = true;
    // With a mouse button down, entered stays true and the decision is left to the click that
    // follows.
    if (Mouse && (Mouse->LeftButtonDown() || Mouse->RightButtonDown()))
        return;
    if (*AUTO_calendarP < AUTO_OPEN) {
        entered = false;
    } else if (box->Focused()) {
        entered = false;
        box->SetShowHint(true);
        ShowCalendar(box, true);
    }
}

void TAddCalendar::ClickEditBox(TObject* sender) {
    auto* box = dynamic_cast<TEdit*>(static_cast<TControl*>(sender));
    if (!active || !box || !box->Focused())
        return;
    // This click is the one that brought the focus. At a counter of 5 or less it only places the
    // caret, and the next click opens the calendar.
    if (entered) {
        entered = false;
        if (counter() <= 5)
            return;
    }
    box->SetShowHint(true);
    if (Visible(box)) {
        show_hint(box, 309);
        HideCalendar();
        DecreaseAuto();
    } else {
        // entered is false by now, so opening an untouched box this way raises the counter.
        ShowCalendar(box, entered);
    }
}

void TAddCalendar::MouseEnterEditBox(TObject* sender) {
    if (!active)
        return;
    if (entered) {
        entered = false;
        if (counter() <= 5)
            return;
    }
    // Hovering over a box that has the focus can therefore open the calendar as entering it does.
    EnterEditBox(sender);
}

void TAddCalendar::MouseExitEditBox(TObject*) {
    // Moving from the box onto the calendar keeps it open; MouseLeave makes the same check for the
    // way back.
    if (!mouse_inside(calendar))
        HideCalendar();
}

void TAddCalendar::MouseLeave(TObject*) {
    if (!mouse_inside(box_at(current_box)))
        HideCalendar();
}

void TAddCalendar::MouseEnter(TObject*) {
    // Applies the calendar's date again once a click has written one; ClickActions returns early
    // if the text is the same.
    if (!last_text.IsEmpty())
        ClickActions();
}

void TAddCalendar::ExitEditBox(TObject* sender) {
    if (!active)
        return;
    auto* box = dynamic_cast<TEdit*>(static_cast<TControl*>(sender));
    if (!box)
        return;
    if (box->Modified())
        DecreaseAuto();
    // Hiding comes before any change to current_box, so a moved box gets its old place back.
    HideCalendar();
    TString text;
    get_string_item(text, box, true);
    curr_edit_boXP = box;
    if (current_box == 0)
        current_box = index_of(box);
    if (current_box < 1 || current_box > pEditList.Upper() || current_box > MonthDayOnly.Upper()) {
        report_index(current_box, ") is out of range in ExitEditBox()\n(Should be 1-", MonthDayOnly.Num_ele(),
                     pEditList.Num_ele());
        return;
    }
    // The box is rewritten only if get_date accepts the text and has changed it; an entry it does
    // not recognise stays as typed.
    const TString typed(text);
    if (get_date(text, static_cast<bool>(MonthDayOnly[current_box]), 'G') != 0 && text != typed)
        set_item(box, text.Str_ptr());
}

bool link_calendar(TAddCalendar* object) {
    const bool other = calendaRP != object;
    calendaRP = object;
    return other;
}

// Holds one level: a second save replaces the first, and a restore empties it, so another restore
// does nothing.
void save_calendar() { prev_calendaRP = calendaRP; }

void restore_calendar() {
    if (!prev_calendaRP)
        return;
    calendaRP = prev_calendaRP;
    prev_calendaRP = nullptr;
}

bool mouse_inside(TControl* control) {
    if (!control || !Mouse || !control->Parent())
        return false;
    // Left and Top are in the parent's client coordinates, so the pointer is converted to them.
    // The margin of 5 bridges small gaps: a control at 100 with a width of 50 accepts x from 95 to
    // 155.
    const TPoint p = control->Parent()->ScreenToClient(Mouse->CursorPos());
    return p.x >= control->Left() - 5 && p.x <= control->Left() + control->Width() + 5 && p.y >= control->Top() - 5 &&
           p.y <= control->Top() + control->Height() + 5;
}

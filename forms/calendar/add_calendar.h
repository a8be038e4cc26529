#pragma once

// TAddCalendar: a small month calendar that pops up under (or above) the date boxes of a form. A
// click into a box shows the month of the date there (or of today); picking a day puts it in the
// box; when the box loses focus, what was typed is parsed and tidied. A usage counter decides
// whether the calendar also opens by itself when a box is tabbed into: it rises when the user opens
// or uses the calendar and falls when the user types a date or closes the calendar by clicking the
// box.

#include <cstdint>
#include <vector>

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"

class TControl;
class TEdit;
class TLabel;
class TMonthCalendar;
class TObject;

class TAddCalendar {
public:
    TAddCalendar(TEdit* box, TLabel* label, bool month_day_only, bool attach_handlers);
    ~TAddCalendar();
    TAddCalendar(const TAddCalendar&) = delete;
    TAddCalendar& operator=(const TAddCalendar&) = delete;

    void Add(TEdit* box, bool month_day_only, bool attach_handlers);
    void SetMonthDayOnly(TEdit* box, bool on);
    // Whether the calendar is open for that box.
    bool Visible(TEdit* box) const;
    void ShowCalendar(TEdit* box, bool just_entered);
    void HideCalendar();
    // Below the box when it fits, else above; where neither fits the box moves down (once)
    // and the area grows so that both fit.
    void SetPos(TEdit* box);
    // Writes the calendar's date into the current box.
    void ClickActions();
    void IncreaseAuto();
    void DecreaseAuto();

    // ---- handlers on the boxes
    void EnterEditBox(TObject* sender);
    void ClickEditBox(TObject* sender);
    void ExitEditBox(TObject* sender);
    void MouseEnterEditBox(TObject* sender);
    void MouseExitEditBox(TObject* sender);
    // ---- handlers on the calendar
    void ClickCalendar(TObject* sender);
    void DoubleClickCalendar(TObject* sender);
    void MouseEnter(TObject* sender);
    void MouseLeave(TObject* sender);

private:
    bool active = false;
    TListN<TEdit*> pEditList{"pEditList"};
    TLabel* label = nullptr;
    TListN<bool> MonthDayOnly{"MonthDayOnly"};
    int current_box = 0;
    TMonthCalendar* calendar = nullptr;
    TString last_text;
    short prev_year = 0;
    short year = 0;
    short prev_month = 0;
    short month = 0;
    int today = 0;
    bool entered = false;
    int saved_top = -1; // the current box's top before it moved to make room; -1 when it did not

    int index_of(const TEdit* box);
    TEdit* box_at(int index);

    // Boxes whose handlers point at this object: they are let go when it ends, since a box
    // may outlive its calendar.
    std::vector<TEdit*> hooked_boxes;
};

// The calendar in use, one saved aside, and the usage counter (0 to 8) the program points
// at; no calendar opens by itself while it is null.
extern TAddCalendar* calendaRP;
extern TAddCalendar* prev_calendaRP;
extern int* AUTO_calendarP;
// The seller type: 'G' shows the calendar's label beside the current box.
extern char reseller_typE;

// Makes the object the calendar in use; true when another one was.
bool link_calendar(TAddCalendar* object);
void save_calendar();
void restore_calendar();
// Whether the mouse pointer lies within the control's rectangle widened by 5 pixels.
bool mouse_inside(TControl* control);

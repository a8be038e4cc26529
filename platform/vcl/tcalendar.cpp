/*
 * Wraps a Qt calendar widget as a control and converts between calendar dates and day counts.
 * Dates cross as whole days from the epoch constant: Date and SetDate translate the widget's
 * selection, while encode_date and decode_date do the same for separate year, month and day
 * values. Clicks on the widget reach Click through the host.
 */
#include "platform/vcl/tcalendar.h"

#include <cmath>

#include <QCalendarWidget>
#include <QDate>

#include "platform/vcl/event_call.h"
#include "platform/vcl/qt_bridge.h"

namespace {
const QDate epocH(1899, 12, 30);
QCalendarWidget* calendar_of(const TControl* c) { return static_cast<QCalendarWidget*>(widget_of(c)); }
} // namespace

bool encode_date(int year, int month, int day, TDateTime& date) {
    const QDate d(year, month, day);
    if (!d.isValid())
        return false;
    date = static_cast<TDateTime>(epocH.daysTo(d));
    return true;
}

void decode_date(TDateTime date, int& year, int& month, int& day) {
    // The time of day is dropped before counting: 2.75 becomes day 2, which is 1900-01-01.
    const QDate d = epocH.addDays(static_cast<qint64>(std::floor(date)));
    year = d.year();
    month = d.month();
    day = d.day();
}

TMonthCalendar::TMonthCalendar(TComponent* owner) : TWinControl(owner) {
    auto* calendar = new QCalendarWidget;
    calendar->setGridVisible(true);
    calendar->setFocusPolicy(Qt::StrongFocus);
    auto* host = new TWidgetHost(this, calendar);
    // The pointer lands on the calendar's inner widgets, so the host must watch those too.
    for (QWidget* inner : calendar->findChildren<QWidget*>())
        host->watch(inner);
    AttachHost(host);
    QObject::connect(calendar, &QCalendarWidget::clicked, host_, [this] { guarded([this] { Click(); }); });
    SetBounds(0, 0, 191, 154);
}

TDateTime TMonthCalendar::Date() const {
    return static_cast<TDateTime>(epocH.daysTo(calendar_of(this)->selectedDate()));
}

void TMonthCalendar::SetDate(TDateTime date) {
    // Keeps the widget's signals quiet, so a date set by code looks like no user action.
    const QSignalBlocker block(calendar_of(this));
    calendar_of(this)->setSelectedDate(epocH.addDays(static_cast<qint64>(std::floor(date))));
}

void TMonthCalendar::AdjustSize() {
    if (AutoSize() && host_) {
        const QSize hint = calendar_of(this)->sizeHint();
        SetBounds(Left(), Top(), hint.width(), hint.height());
    }
}

bool TMonthCalendar::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Date" || name == u"WeekNumbers" || name == u"ShowToday" || name == u"ShowTodayCircle")
        return true;
    return TWinControl::SetLayoutProperty(name, v);
}

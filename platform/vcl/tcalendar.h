#pragma once

// A month calendar: the date the user picks, clicks and double-clicks.

#include "platform/vcl/tcontrol.h"

class TMonthCalendar : public TWinControl {
public:
    explicit TMonthCalendar(TComponent* owner);
    String ClassName() const override { return u"TMonthCalendar"; }
    TDateTime Date() const;
    void SetDate(TDateTime date);
    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;

protected:
    void AdjustSize() override;
};

// Days since 1899-12-30 and back; false for a date that does not exist.
bool encode_date(int year, int month, int day, TDateTime& date);
void decode_date(TDateTime date, int& year, int& month, int& day);

/*
 * Covers time stamps, file modification dates, dates in dialog controls and fiscal-year arithmetic
 * under the fixed clock. Stamps and file times go from epoch seconds through the local zone offset
 * to a date number and an hour * 100 + minute number. The control test swaps in its own UI service
 * and puts the previous one back at the end. The fiscal tests set year_enD, a month * 100 + day
 * number, before they call the functions that depend on it.
 */
#include "foundation/dates/date_time.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/dates/fiscal_year.h"
#include "foundation/dates/tymd.h"
#include "foundation/text/tstring.h"
#include "tests/foundation/date_test_support.h"
#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"

namespace {

using DateTime = FixedDateWorld;

// Hour 0 is shown as 12 am and hour 12 as 12 pm. GetHM is hour24 * 100 + minute, so 00:05 gives
// plain 5 and 23:59 gives 2359.
TEST_F(DateTime, StampFieldsAroundNoonAndMidnight) {
    struct Case {
        int hh, mm;
        int hour12;
        const char* am_pm;
        int hm;
    };
    const Case cases[] = {
        {0, 5, 12, "am", 5},    {9, 5, 9, "am", 905},     {12, 5, 12, "pm", 1205},
        {13, 0, 1, "pm", 1300}, {23, 59, 11, "pm", 2359},
    };
    for (const Case& c : cases) {
        const TDateNTime stamp(utc_seconds(2024, 1, 5, c.hh, c.mm, 30));
        EXPECT_EQ(stamp.hour24, c.hh);
        EXPECT_EQ(stamp.hour12, c.hour12) << c.hh;
        EXPECT_STREQ(stamp.am_pm, c.am_pm) << c.hh;
        EXPECT_EQ(stamp.GetHM(), c.hm) << c.hh;
        EXPECT_EQ(stamp.second, 30);
        EXPECT_EQ(stamp.GetYmd(), 20240105);
    }
}

TEST_F(DateTime, StampFollowsTheLocalZoneAndComparesDatesOnly) {
    // One hour behind UTC: 00:30 on 1 January 2024 is 23:30 on 31 December 2023 locally, so even
    // the year differs.
    plat::os::set_test_utc_offset(-3600);
    TDateNTime stamp(utc_seconds(2024, 1, 1, 0, 30));
    EXPECT_EQ(stamp.GetYmd(), 20231231);
    EXPECT_EQ(stamp.GetHM(), 2330);
    // Adding seconds has to renew the date fields as well as the stored time, since 23:30 plus an
    // hour falls on the next day.
    stamp += 3600;
    EXPECT_EQ(stamp.GetYmd(), 20240101);
    const TDateNTime morning(utc_seconds(2024, 1, 1, 2, 0));
    EXPECT_FALSE(stamp < morning); // same date, earlier time
    // Against raw seconds the time of day counts: stamp is at 01:30 UTC, morning at 02:00.
    EXPECT_TRUE(stamp < morning.time);
    stamp.SetDate(utc_seconds(2023, 6, 1, 12));
    EXPECT_TRUE(stamp < morning);
    // A stamp made without a time takes the current one, here the fixed clock.
    EXPECT_EQ(TDateNTime().time, utc_seconds(2026, 3, 10, 14, 7));
}

TEST_F(DateTime, TimeOfDayFollowsTheLocaleTimeForm) {
    struct Case {
        const char* t_fmt;
        const char16_t* windows_form;
        int hh;
        std::u16string want;
    };
    const Case cases[] = {
        {"%l:%M %p", u"h:mm AMPM", 9, u"9:05am"},
        {"%I:%M %p", u"hh:mm AMPM", 9, u"09:05am"},
        {"%r", u"hh:mm AMPM", 21, u"09:05pm"},
        {"%H:%M", u"HH:mm", 9, u"09:05"},
        {"%T", u"HH:mm", 14, u"14:05"},
        {"%k:%M", u"H:mm", 9, u"9:05"},
        {"%l:%M %P", u"h:mm AMPM", 0, u"12:05am"},
    };
    for (const Case& c : cases) {
        use_locale(english_locale("%m/%d/%Y", c.t_fmt));
        EXPECT_EQ(std::u16string(locale_short_time_format()), c.windows_form) << c.t_fmt;
        TString text(u">");
        TDateNTime(utc_seconds(2024, 1, 5, c.hh, 5)).AppendTime(text);
        EXPECT_EQ(str(text), u">" + c.want) << c.t_fmt;
    }
    use_locale(english_locale("%m/%d/%Y", "%H:%M:%S"));
    TString now;
    append_now(now);
    EXPECT_EQ(str(now), u"14:07");
}

// Small numbers are padded to two digits and -3 is written as 00. 12345 comes out as 9999, so the
// result can be wider than two characters.
TEST_F(DateTime, AddTwoDigits) {
    struct Case {
        int n;
        std::u16string want;
    };
    for (const Case& c : {Case{7, u"07"}, Case{12, u"12"}, Case{12345, u"9999"}, Case{-3, u"00"}}) {
        TString text;
        add2digits(text, c.n);
        EXPECT_EQ(str(text), c.want) << c.n;
    }
}

TEST_F(DateTime, ModificationDateOfAFile) {
    // mkdtemp replaces the X letters in place, so this has to be a writable array, and each run
    // gets a folder of its own.
    char folder[] = "/tmp/zelvane-date-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The accented letter checks the name's conversion: the file is created from UTF-8 bytes here
    // and looked up through a UTF-16 name below.
    const std::string path = std::string(folder) + "/stamp é.txt";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    TString name(folder);
    name << u"/stamp é.txt";

    struct Case {
        int64_t t;
        int32_t date;
        int hhmm;
    };
    const Case cases[] = {
        {utc_seconds(2024, 1, 5, 9, 41), 20240105, 941},
        {utc_seconds(1985, 6, 1, 23, 0), 20850601, 2300}, // years before 1990 read a century on
    };
    for (const Case& c : cases) {
        // The first entry is the access time, the second the modification time that is read back.
        const timespec times[2] = {{c.t, 0}, {c.t, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        EXPECT_EQ(mod_time(name.Str_ptr()), c.t);
        // No real time of day gives -1, so a leftover value would show.
        int hhmm = -1;
        EXPECT_EQ(mod_date(name.Str_ptr(), &hhmm), c.date);
        EXPECT_EQ(hhmm, c.hhmm);
        // The time of day is optional, and null leaves it out.
        EXPECT_EQ(mod_date(name.Str_ptr(), nullptr), c.date);
    }
    ::unlink(path.c_str());
    ::rmdir(folder);
    // The file is gone by now: both calls give 0 and the time argument keeps its old value, so a
    // caller has to look at the date first.
    int untouched = 77;
    EXPECT_EQ(mod_time(name.Str_ptr()), 0);
    EXPECT_EQ(mod_date(name.Str_ptr(), &untouched), 0);
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(mod_time(nullptr), 0);
}

// A UI whose controls hold the text a test gives them.
class TEditableUi : public TUiDouble {
public:
    std::u16string control_text;
    // Gives the same text whichever control is asked for.
    void get_string_item(TString& result, TControl*, bool) override { result = control_text.c_str(); }
};

TEST_F(DateTime, DatesInControls) {
    auto owned = std::make_unique<TEditableUi>();
    // Taken before ownership moves to the UI service. It stays valid until the service is swapped
    // out at the end of the test.
    TEditableUi& ui = *owned;
    auto previous = set_ui_service(std::move(owned));
    // No control exists; this is just a non-null pointer to pass along.
    TControl* control = reinterpret_cast<TControl*>(&ui);

    struct Case {
        int32_t date;
        bool allow_zero;
        std::u16string shown;
        int32_t after;
    };
    // Showing a date also corrects the caller's number: 20230230 appears as Feb 1, 2023 and
    // becomes 20230201.
    const Case cases[] = {
        {0, false, u"???", 0},
        {0, true, u"Mar 10, 2026", 20260310},
        {20230230, false, u"Feb 1, 2023", 20230201},
        {NO_DATE_KNOWN, false, u"No Date", NO_DATE_KNOWN},
    };
    for (const Case& c : cases) {
        int32_t date = c.date;
        set_date_item(control, date, c.allow_zero);
        // Stops the test before back() is called on an empty container.
        ASSERT_FALSE(ui.items_set.empty());
        EXPECT_EQ(ui.items_set.back(), c.shown) << c.date;
        EXPECT_EQ(date, c.after) << c.date;
    }

    ui.control_text = u"Jan 5 2024";
    EXPECT_EQ(get_date_item(control, false, 'G', false), 20240105);
    ui.control_text = u"Jan 5";
    // With true as the second argument a date without a year is accepted and returned as 105.
    EXPECT_EQ(get_date_item(control, true, 'G', false), 105);
    ui.control_text = u"nonsense";
    EXPECT_EQ(get_date_item(control, false, 'G', false), 0);
    set_ui_service(std::move(previous));
}

class FiscalYear : public FixedDateWorld {
protected:
    void TearDown() override {
        // year_enD is a global that the base fixture does not reset.
        year_enD = 0;
        FixedDateWorld::TearDown();
    }
};

// fiscal_end gives the last day of the fiscal year that holds the date, moved by k years, and
// fiscal_start the day after the end before it. With a year end of 331, 15 April 2024 lies between
// 20240401 and 20250331.
TEST_F(FiscalYear, EndsAndStartsAroundTheYearEnd) {
    struct Case {
        int year_end;
        int32_t date;
        int k;
        int32_t end, start;
        int start_year;
    };
    // In the third row 1 January 2024 lies in the year ending 31 March 2024, and k = 1 moves that
    // end to 20250331. fiscal_start_year takes no k, so it still gives 2023.
    const Case cases[] = {
        {331, 20240415, 0, 20250331, 20240401, 2024},
        {331, 20240331, 0, 20240331, 20230401, 2023},
        {331, 20240101, 1, 20250331, 20240401, 2023},
        {1231, 20240615, 0, 20241231, 20240101, 2024},
        {1231, 20241231, -1, 20231231, 20230101, 2024},
        {0, 20240615, 0, 20250101, 20240102, 2024}, // 0 acts as 1 January
    };
    for (const Case& c : cases) {
        year_enD = c.year_end;
        EXPECT_EQ(fiscal_end(c.date, c.k), c.end) << c.year_end << " " << c.date;
        EXPECT_EQ(fiscal_start(c.date, c.k), c.start) << c.year_end << " " << c.date;
        EXPECT_EQ(fiscal_start_year(c.date, "test"), c.start_year) << c.year_end << " " << c.date;
    }
}

TEST_F(FiscalYear, WholeAndSameYears) {
    year_enD = 1231;
    EXPECT_TRUE(is_dec_31());
    EXPECT_EQ(fiscal_end(20240615, 0), 20241231);
    // Both dates have to match exactly: a start one day late, or a start of 0, is no whole year.
    EXPECT_TRUE(whole_year(20240101, 20241231));
    EXPECT_FALSE(whole_year(20240102, 20241231));
    EXPECT_FALSE(whole_year(0, 20241231));
    EXPECT_TRUE(same_fiscal(20240101, 20241231));
    EXPECT_FALSE(same_fiscal(20231231, 20240101));
    // Two equal dates of 0 still do not share a fiscal year.
    EXPECT_FALSE(same_fiscal(0, 0));
    EXPECT_EQ(fiscal_end(2030), 20301231);
    // Counts days back from the clock's 10 March 2026: 365 days lead to 10 March 2025, and 100
    // days to 30 November 2025.
    EXPECT_EQ(fiscal_year_ago(365), 2025);
    EXPECT_EQ(fiscal_year_ago(100), 2025); // 100 days before 10 March 2026
    EXPECT_EQ(fiscal_year_ago(0), 2026);
    EXPECT_EQ(fiscal_year_end_ago(365), 20251231);
    EXPECT_EQ(fiscal_year_end_ago(10), 20261231);
    year_enD = 331;
    EXPECT_FALSE(is_dec_31());
    // The same 10 March 2025 now lies in the year that ends three weeks later, on 31 March.
    EXPECT_EQ(fiscal_year_end_ago(365), 20250331);
}

// A date of 0 is reported in a box and gives 0. The text passed to fiscal_start_year appears in
// its message, which tells which caller had the zero date.
TEST_F(FiscalYear, ZeroDatesAndBadYearsAreReported) {
    TScopedUiDouble ui;
    year_enD = 1231;
    EXPECT_EQ(fiscal_end(0, 0), 0);
    EXPECT_EQ(fiscal_start(0, 0), 0);
    EXPECT_EQ(fiscal_start_year(0, "backup"), 0);
    // A single argument is a year, not a date, and year 0 is raised to 1500.
    EXPECT_EQ(fiscal_end(0), 15001231); // reported, then clamped
    const std::vector<std::u16string> want = {u"date=0 in fiscal_end()", u"date=0 in fiscal_start()",
                                              u"date=0 in fiscal_start_year(backup)", u"Invalid year in fiscal_end()"};
    // Compares the whole list in order, so an extra box from one function calling another would
    // fail as well.
    EXPECT_EQ(ui->texts(), want);
}

} // namespace

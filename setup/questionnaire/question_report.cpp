/*
 * Turns the answers of the uninstall questionnaire into text. fill_system_parts supplies the
 * system and the date, the caller supplies the other parts, and build_report joins them into a
 * report with CR LF line ends. wrap_for_sending then rewrites that text in place as the framed
 * form for the post. The reasons are looked up by number through reason_of, which build_report
 * relies on for the caption.
 */
#include "setup/questionnaire/question_report.h"

#include "foundation/dates/tymd.h"
#include "foundation/diag/reseller.h"
#include "foundation/os/os_helpers.h"
#include "foundation/text/number_text.h"
#include "setup/common/setup_globals.h"

// A row's position is its reason number less one, so moving a row changes what a number means. If
// NUM_REASONS is raised without a new row, the code still compiles and the extra entry holds null
// texts.
const TReason REASONS[NUM_REASONS] = {
    {u"The software is missing something I need", u"What would you like added to the software?",
     u"We will change the software for you in a future version.\nPlease tell us how we may reach you:", 0},
    {u"I cannot get the software to do what I want", u"Please describe what you would like\nthe software to do:",
     u"We will help to use the software.\nPlease tell us how we may reach you:", 0},
    {u"The software is different from what I expected", u"What are some things you expected\nthe software to do?",
     u"We will change the software to do what you want.\nPlease tell us how we may reach you:", 0},
    {u"I had a problem using it (save 25-50% by reporting it)",
     u"Please describe the problem you had:\n(If you are the first to report it you get 50% off.\n"
     u"If it has already been fixed you get 25% off.)",
     u"We will send you an update to fix this (ASAP).\nPlease tell us how we may reach you:", 0},
    {u"I have decided to buy a different product",
     u"Which product will you be buying and what are some of your reasons for buying it?",
     u"This software can be changed for you, free of charge.  If you want this, please tell us how we may reach "
     u"you:",
     35},
    {u"I need someone else's approval before buying",
     u"What are some of the concerns of the person who decides whether to buy or not?",
     u"We will answer those concerns as soon as possible.\nPlease tell us how we may reach you:", 0},
    {u"I have another reason", u"Please describe the reason for uninstalling:",
     u"We will answer your concerns as soon as possible.\nPlease tell us how we may reach you:", 0},
};

// Number 1 gives REASONS[0] and 7 gives REASONS[6]; 0, the default in TReportParts, gives null, so
// the result must be tested.
const TReason* reason_of(int number) { return number >= 1 && number <= NUM_REASONS ? &REASONS[number - 1] : nullptr; }

void fill_system_parts(TReportParts& parts) {
    parts.os_name = u"";
    parts.os_details = u"";
    win_version(parts.os_name, &parts.os_details);
    parts.date = u"";
    TYmd(0).Append_date(parts.date, true, false, false);
}

void build_report(TString& report, const TReportParts& parts) {
    // Set before the version is appended, because this global governs how the number is written.
    DECIMALS = 3;
    report = u"Uninstalling: ";
    report << item_nameS[0] << u" V" << static_cast<double>(parts.version) << u"    " << parts.date << u"\r\n";
    if (!parts.user_name.IsEmpty())
        report << parts.user_name << u"\r\n" << parts.text1 << u", " << parts.text2 << u"\r\n";
    // On this host the system's name is its whole description ("Linux"), not a version of
    // another system; a name the user chose at start (Shift) is what the program ran as.
    if (parts.os_name.Eq(u"LX", 0))
        report << parts.os_details << u"\r\n\r\n";
    else
        report << u"Linux, run as " << parts.os_name << u"\r\n\r\n";
    // Without a valid reason the caption is left out and its line holds just the colon.
    if (const TReason* r = reason_of(parts.reason))
        report << r->caption;
    report << u":\r\n" << parts.answer << u"\r\n";
    // Each contact line brings its own break in front. The answer has already ended its line, so a
    // blank line sets off the first contact line present.
    if (!parts.name.IsEmpty())
        report << u"\r\nName: " << parts.name;
    if (!parts.email.IsEmpty())
        report << u"\r\nEmail: " << parts.email;
    if (!parts.tel.IsEmpty())
        report << u"\r\nTel#: " << parts.tel;
}

void wrap_for_sending(TString& report) {
    report.TakeoutAll(u"\r");
    int line_start = 0;
    for (int i = 0; i < report.Length(); ++i) {
        char16_t& c = report[i];
        // The blank at offset 40 of a line stays, one at offset 41 becomes a break. Words are not
        // split, so a long one can carry its line further.
        if (c == u' ' && i - line_start > 40)
            c = u'\n';
        // Catches the report's own breaks as well as the one just made, so the count restarts
        // after either.
        if (c == u'\n')
            line_start = i + 1;
    }
    TString rule;
    repeat(rule, u'=', 37);
    TString framed;
    framed << u"\n" << rule << u"\n" << report << u"\n" << rule << u"\n";
    report = framed;
}

void contact_text(TString& text) {
    text = u"Thank you.\n\nWe would still like to hear why you are uninstalling the software.\n"
           u"Please call us at *TEL[ or send your comments by e-mail to *EMAIL].";
    set_reseller(text, nullptr);
}

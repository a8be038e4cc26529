#pragma once

// The uninstall questionnaire's content: the seven reasons with their questions, the report
// that goes to the maker, the form it travels in, and the text that asks for comments by
// telephone or e-mail when nothing is sent.

#include "foundation/text/tstring.h"

struct TReason {
    const char16_t* caption;  // the choice button and the report line
    const char16_t* question; // page 2's instruction
    const char16_t* heading;  // above the contact details
    int minimum;              // the shortest answer accepted
};

inline constexpr int NUM_REASONS = 7;
// Reasons 1 to 7 at [0] to [6].
extern const TReason REASONS[NUM_REASONS];

// The reason of a number 1 to 7; null for any other.
const TReason* reason_of(int number);

// Everything the report is made of.
struct TReportParts {
    float version = 0; // the installed version
    TString user_name; // from the profile; empty leaves out its two lines
    TString text1;     // the two further texts, joined by ", " under the name
    TString text2;
    TString os_name; // the system's version name and its second text
    TString os_details;
    TString date; // today, as the date text writes it
    int reason = 0;
    TString answer;
    TString name; // the contact edits; each empty one is left out
    TString email;
    TString tel;
};

// Fills the system's version and today's date into the parts.
void fill_system_parts(TReportParts& parts);
// The report, lines ending in CR LF. The number format is left at 3 decimals.
void build_report(TString& report, const TReportParts& parts);

// The report as it is sent: without carriage returns, every blank that stands more than 40
// characters into its line turned into a line break, and a line of 37 '=' above and below.
void wrap_for_sending(TString& report);

// What the user is asked when nothing reaches the maker: send the comments by telephone or
// e-mail, with the seller's number and address filled in.
void contact_text(TString& text);

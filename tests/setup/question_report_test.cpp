// The questionnaire's report and the form it is sent in, against frozen texts.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "foundation/diag/reseller.h"
#include "setup/questionnaire/question_report.h"
#include "tests/support/text_printers.h"

namespace {

// Checks the text that build_report makes from a TReportParts, and the form wrap_for_sending gives
// that text before it is posted. Most tests start from the parts of fixture_parts, change a few,
// build the report into a TString and compare it whole with a frozen file or search it for a
// phrase. The last two tests look at the tables and phrases beside the report: the reasons found
// by number, and the contact text filled from the seller's global data.
std::u16string frozen(const char* file) {
    std::ifstream in(std::string(ZELVANE_TEST_DATA) + "/setup/" + file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Each byte becomes one UTF-16 unit without any decoding, so the frozen files must keep to
    // plain ASCII. A file that cannot be opened gives an empty text, and the comparison then
    // fails.
    return std::u16string(bytes.begin(), bytes.end());
}

TReportParts fixture_parts() {
    TReportParts p;
    p.version = 1.42f;
    p.user_name = u"Ann Lee";
    p.text1 = u"Reseller A";
    p.text2 = u"Key 42";
    p.os_name = u"LX";
    p.os_details = u"Linux";
    p.date = u"March 14, 2026";
    p.reason = 4;
    p.answer = u"It stopped at start.\r\nTwice.";
    p.name = u"Ann";
    p.email = u"ann@example.com";
    return p;
}

class QuestionReport : public ::testing::Test {};

TEST_F(QuestionReport, FixtureProfileAndFixedDateGiveTheFrozenReport) {
    TString report;
    build_report(report, fixture_parts());
    EXPECT_EQ(str(report), frozen("question_report.txt"));
}

TEST_F(QuestionReport, ReportLeavesOutWhatIsEmpty) {
    TReportParts p = fixture_parts();
    p.user_name = u"";
    p.name = u"";
    p.email = u"";
    p.tel = u"555-0100";
    // The version is printed with three decimals, so 1.05f must come out as V1.050.
    p.version = 1.05f;
    TString report;
    build_report(report, p);
    EXPECT_EQ(str(report), u"Uninstalling: Data Zelvane V1.050    March 14, 2026\r\n"
                           u"Linux\r\n\r\n"
                           u"I had a problem using it (save 25-50% by reporting it):\r\n"
                           u"It stopped at start.\r\nTwice.\r\n"
                           u"\r\nTel#: 555-0100");
}

// The system line says Linux, also when the user chose at start to run as another system.
TEST_F(QuestionReport, TheSystemLineNamesLinux) {
    struct TCase {
        const char16_t* os_name;
        const char16_t* os_details;
        const char16_t* line;
    };
    const TCase cases[] = {{u"LX", u"Linux", u"\r\nLinux\r\n\r\n"},
                           {u"XP", u"", u"\r\nLinux, run as XP\r\n\r\n"},
                           {u"XP", u"XP", u"\r\nLinux, run as XP\r\n\r\n"}};
    for (const TCase& c : cases) {
        TReportParts p = fixture_parts();
        p.os_name = c.os_name;
        p.os_details = c.os_details;
        TString report;
        build_report(report, p);
        const std::u16string text = str(report);
        EXPECT_NE(text.find(c.line), std::u16string::npos) << to_utf8(c.os_name);
        EXPECT_EQ(text.find(u"Windows"), std::u16string::npos) << to_utf8(c.os_name);
    }
}

TEST_F(QuestionReport, SentFormIsTheFrozenOne) {
    TString report;
    build_report(report, fixture_parts());
    wrap_for_sending(report);
    EXPECT_EQ(str(report), frozen("question_sent.txt"));
}

TEST_F(QuestionReport, LongLinesBreakAtTheFirstBlankPastFortyCharacters) {
    // The frame is a line of 37 equal signs above and below the body, with a line break before the
    // first and after the last.
    const std::u16string rule(37, u'=');
    auto framed = [&](const std::u16string& body) { return u"\n" + rule + u"\n" + body + u"\n" + rule + u"\n"; };
    // Blanks are counted from 0 within the current line, and one at 41 or later becomes the break.
    // In words, the 41 letters put the first blank at 41, so it breaks; b and 39 c's put the next
    // at 40, which stays, and the one after d at 42 breaks.
    const std::u16string solid(100, u'x');
    // 41 letters, then words: each line goes on to the first blank beyond 40 characters.
    const std::u16string words =
        std::u16string(41, u'a') + u" b" + std::u16string(39, u'c') + u" d e " + std::u16string(45, u'f') + u" g";
    struct Case {
        const char* name;
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {"a line without blanks stays one line", solid, solid},
        {"broken, then again", words,
         std::u16string(41, u'a') + u"\nb" + std::u16string(39, u'c') + u" d\ne " + std::u16string(45, u'f') + u"\ng"},
        {"a blank exactly 40 characters in stays", std::u16string(40, u'a') + u" b", std::u16string(40, u'a') + u" b"},
        {"carriage returns go, a line break starts a new line",
         std::u16string(30, u'a') + u"\r\n" + std::u16string(30, u'b') + u" c",
         std::u16string(30, u'a') + u"\n" + std::u16string(30, u'b') + u" c"},
    };
    for (const Case& c : cases) {
        TString text(c.in.c_str());
        wrap_for_sending(text);
        EXPECT_EQ(str(text), framed(c.out)) << c.name;
    }
}

TEST_F(QuestionReport, EveryReasonHasItsQuestionHeadingAndMinimum) {
    for (int n = 1; n <= NUM_REASONS; ++n) {
        const TReason* r = reason_of(n);
        ASSERT_NE(r, nullptr);
        EXPECT_NE(r->question[0], u'\0');
        EXPECT_NE(std::u16string(r->heading).find(u"reach you:"), std::u16string::npos) << n;
        EXPECT_EQ(r->minimum, n == 5 ? 35 : 0) << n;
    }
    // Reasons are numbered from 1, and a number outside the table gives a null pointer.
    EXPECT_EQ(reason_of(0), nullptr);
    EXPECT_EQ(reason_of(8), nullptr);
}

TEST_F(QuestionReport, ContactTextNamesTheSellersTelephoneAndEmail) {
    // The seller's data are globals, so they are kept here and put back at the end. The checks
    // between are EXPECTs, which let the test run on to that point when one fails.
    const TString tel = reseller_TEL, email = reseller_EMAIL;
    reseller_TEL = u"555-0199";
    reseller_EMAIL = u"help@seller.example";
    TString text;
    contact_text(text);
    EXPECT_NE(str(text).find(u"555-0199"), std::u16string::npos);
    EXPECT_NE(str(text).find(u"help@seller.example"), std::u16string::npos);
    EXPECT_EQ(str(text).find(u'*'), std::u16string::npos);
    reseller_EMAIL = u"";
    // The same TString is passed again, so contact_text has to replace the earlier text, not add
    // to it.
    contact_text(text);
    EXPECT_EQ(str(text).find(u"e-mail"), std::u16string::npos) << "the e-mail phrase goes with an empty address";
    reseller_TEL = tel;
    reseller_EMAIL = email;
}

} // namespace

// The questionnaire on the real widgets: its three pages for every reason, the refusals of
// page 2, the close without anything to send, Back and Cancel, and the report it builds.

#include "foundation/dates/date_text.h"
#include "platform/os/clock.h"
#include "setup/uninstall/uninstall.h"
#include "tests/setup/question_fixture.h"

namespace {

// Runs the questionnaire from its first page to the report and checks what each page shows, what
// is refused and how the dialog ends. A click on a reason leads from page 1 to page 2, Continue
// builds the report and shows it on page 3, and Back goes one page back or, on page 1, cancels.
// Posting is replaced by a counter that the fixture sets to zero, so a test can show that nothing
// was sent. Most tests show the dialog without a modal loop and destroy it themselves; the two
// that run it modally need a timer to press the key or button that ends it.
constexpr char16_t PAGE1[] =
    u"Before uninstalling, please answer a few questions to help us improve this software to meet your needs.  "
    u"      Which of the following is the reason for uninstalling this software?";
constexpr char16_t PAGE3[] = u"Thank you for your help.    Click the \"Send Data\" button\n"
                             u"to send your answers to us, through the Internet.\nThis is the data that will be sent:";

int posts = 0;
// Takes the place of the real post and reports success, so a post made by mistake shows in the
// count and not as a network error.
plat::net::TReply count_post(const std::string&, const std::string&, const std::string&,
                             const plat::net::TRequestOptions&) {
    ++posts;
    plat::net::TReply reply;
    reply.code = plat::net::NET_OK;
    reply.body = "Success";
    return reply;
}

class QuestionDialog : public TQuestionTest {
protected:
    // The fixture's private home is a member and so exists before SetUp runs; the host written
    // here lands in the private settings, not in the user's. The host is set for every test, and
    // the uninstaller test overwrites it to try an empty one.
    void SetUp() override {
        TQuestionTest::SetUp();
        posts = 0;
        post_formP = count_post;
        set_host("127.0.0.1:9");
    }

    // The controls that page 2 shows beside the answer. They appear and vanish together, so the
    // page checks go through this one list.
    static std::vector<TControl*> contacts(TQuestionDialog& d) {
        return {control<TLabel>(&d, u"pPersonalHeading"),
                control<TLabel>(&d, u"pNameHeading"),
                control<TEdit>(&d, u"pName"),
                control<TLabel>(&d, u"pEmailHeading"),
                control<TEdit>(&d, u"pEmail"),
                control<TLabel>(&d, u"pTelHeading"),
                control<TEdit>(&d, u"pTelNum"),
                control<TLabel>(&d, u"pOptional")};
    }
    // Used on a fresh dialog and again after Back from page 2, so it also proves that going back
    // clears the reason to 0 and hides all that page 2 had shown.
    static void expect_page1(TQuestionDialog& d) {
        EXPECT_EQ(TQuestionDialogPeer::page(d), 1);
        EXPECT_EQ(TQuestionDialogPeer::reason(d), 0);
        EXPECT_EQ(control<TLabel>(&d, u"pInstructions")->Caption(), PAGE1);
        for (int i = 0; i < NUM_REASONS; ++i) {
            EXPECT_TRUE(choice(d, i)->Visible()) << i;
            EXPECT_EQ(choice(d, i)->Caption(), REASONS[i].caption);
        }
        EXPECT_FALSE(control<TMemo>(&d, u"pDetails")->Visible());
        EXPECT_FALSE(control<TButton>(&d, u"pContinuePB")->Visible());
        for (TControl* c : contacts(d))
            EXPECT_FALSE(c->Visible()) << to_utf8(c->Name());
        EXPECT_EQ(control<TButton>(&d, u"pBackPB")->Caption(), u"Cancel");
    }
};

TEST_F(QuestionDialog, ThePagesOfEveryReason) {
    for (int n = 1; n <= NUM_REASONS; ++n) {
        SCOPED_TRACE(n);
        TQuestionDialog* d = show_dialog();
        EXPECT_EQ(d->Caption(), u"Uninstaller Questionnaire:");
        EXPECT_EQ(d->BorderStyle(), bsSingle);
        EXPECT_EQ(d->BorderIcons(), biSystemMenu);
        EXPECT_EQ(control<TLabel>(d, u"pInstructions")->Height(), 80);
        EXPECT_TRUE(control<TLabel>(d, u"pInstructions")->WordWrap());
        EXPECT_EQ(control<TLabel>(d, u"pInstructions")->Layout(), tlBottom);
        EXPECT_TRUE(control<TButton>(d, u"pContinuePB")->Default());
        EXPECT_TRUE(control<TButton>(d, u"pBackPB")->Cancel());
        EXPECT_EQ(control<TTimer>(d, u"pTimer")->Interval(), 2000u);
        EXPECT_FALSE(control<TTimer>(d, u"pTimer")->Enabled());
        expect_page1(*d);
        // Taken on page 1 as the measure for page 2, which must leave the memo's height alone;
        // page 3 has its own rule for the lower edge.
        const int memo = control<TMemo>(d, u"pDetails")->Height();

        choose(*d, n);
        EXPECT_EQ(TQuestionDialogPeer::page(*d), 2);
        EXPECT_EQ(TQuestionDialogPeer::reason(*d), n);
        // Reasons count from 1 and the table from 0: reason 3 has its question in REASONS[2].
        EXPECT_EQ(control<TLabel>(d, u"pInstructions")->Caption(), REASONS[n - 1].question);
        EXPECT_EQ(control<TLabel>(d, u"pPersonalHeading")->Caption(), REASONS[n - 1].heading);
        for (TButton* b : choices(*d))
            EXPECT_FALSE(b->Visible());
        EXPECT_TRUE(control<TMemo>(d, u"pDetails")->Visible());
        EXPECT_FALSE(control<TMemo>(d, u"pDetails")->ReadOnly());
        EXPECT_EQ(control<TMemo>(d, u"pDetails")->Height(), memo);
        for (TControl* c : contacts(*d))
            EXPECT_TRUE(c->Visible()) << to_utf8(c->Name());
        EXPECT_EQ(control<TLabel>(d, u"pNameHeading")->Caption(), u"Name:");
        EXPECT_EQ(control<TLabel>(d, u"pEmailHeading")->Caption(), u"Email Address:");
        EXPECT_EQ(control<TLabel>(d, u"pTelHeading")->Caption(), u"Telephone #:");
        EXPECT_EQ(control<TLabel>(d, u"pOptional")->Caption(), u"(Name, email and tel# are optional)");
        EXPECT_EQ(control<TButton>(d, u"pBackPB")->Caption(), u"<< Back");
        EXPECT_EQ(control<TButton>(d, u"pContinuePB")->Caption(), u"Continue");

        // At 63 characters the answer is long enough for reason 5 as well, which refuses short
        // ones, so one text serves all the reasons.
        answer(*d, u"It would need to keep a list of all the files it has encrypted.");
        control<TEdit>(d, u"pEmail")->SetCaption(u"ann@example.com");
        press(control<TButton>(d, u"pContinuePB"));
        EXPECT_EQ(TQuestionDialogPeer::page(*d), 3);
        EXPECT_EQ(control<TLabel>(d, u"pInstructions")->Caption(), PAGE3);
        EXPECT_TRUE(control<TMemo>(d, u"pDetails")->ReadOnly());
        // The memo ends half a button's height above the button: with a button 24 high whose top
        // is at 400, its lower edge is at 388.
        EXPECT_EQ(control<TMemo>(d, u"pDetails")->Top() + control<TMemo>(d, u"pDetails")->Height(),
                  control<TButton>(d, u"pContinuePB")->Top() - control<TButton>(d, u"pContinuePB")->Height() / 2);
        EXPECT_EQ(control<TMemo>(d, u"pDetails")->Caption(), str(TQuestionDialogPeer::report(*d)));
        for (TControl* c : contacts(*d))
            EXPECT_FALSE(c->Visible()) << to_utf8(c->Name());
        EXPECT_TRUE(control<TButton>(d, u"pContinuePB")->Visible());
        EXPECT_EQ(control<TButton>(d, u"pContinuePB")->Caption(), u"Send Data");
        EXPECT_TRUE(ui_->boxes.empty());
        // Reaching page 3 sends nothing by itself; the data would go with a press of Send Data,
        // which this test does not make.
        EXPECT_EQ(posts, 0);
        destroy_object(d);
    }
}

// Reason 5 judges an answer by its length. At 9 characters the product's name is asked for, at 20
// and 34 the reasons, and 35 is the first length that passes. The last two cases pin that limit
// from both sides.
TEST_F(QuestionDialog, AnotherProductNeedsItsNameAndReasons) {
    struct Case {
        int length;
        const char16_t* refusal; // null: accepted
    } cases[] = {
        {9, u"Please provide the name of the software you will be buying."},
        {20, u"Please describe some of your reasons for buying that software."},
        {34, u"Please describe some of your reasons for buying that software."},
        {35, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The boxes outlast the dialog, so without this the count of a later case would include
        // the refusals before it.
        ui_->boxes.clear();
        TQuestionDialog* d = show_dialog();
        choose(*d, 5);
        answer(*d, std::u16string(static_cast<size_t>(c.length), u'z').c_str());
        press(control<TButton>(d, u"pContinuePB"));
        if (c.refusal) {
            // An ASSERT, since the next line reads the first box and must not run when there is
            // none.
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(ui_->boxes[0].text, c.refusal);
            EXPECT_EQ(TQuestionDialogPeer::page(*d), 2);
            EXPECT_EQ(control<TLabel>(d, u"pInstructions")->Font()->Color(), clRed);
            EXPECT_EQ(control<TLabel>(d, u"pInstructions")->Font()->Style(), static_cast<TFontStyles>(fsBold));
            // Going back and forth gives the question its plain look again.
            press(control<TButton>(d, u"pBackPB"));
            choose(*d, 5);
            EXPECT_EQ(control<TLabel>(d, u"pInstructions")->Font()->Color(), clWindowText);
            EXPECT_EQ(control<TLabel>(d, u"pInstructions")->Font()->Style(), 0u);
        } else {
            EXPECT_TRUE(ui_->boxes.empty());
            EXPECT_EQ(TQuestionDialogPeer::page(*d), 3);
        }
        destroy_object(d);
    }
}

TEST_F(QuestionDialog, NothingToSendClosesWithTheContactText) {
    TQuestionDialog* d = show_dialog();
    choose(*d, 1);
    press(control<TButton>(d, u"pContinuePB"));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    // The expected text comes from the function that makes it, so a change of its wording does not
    // break this test.
    TString contact;
    contact_text(contact);
    EXPECT_EQ(ui_->boxes[0].text, contact.Str_ptr());
    // With no answer and no contact detail, Continue closes the dialog as done and not as
    // cancelled.
    EXPECT_EQ(d->ModalResult(), mrOk);
    EXPECT_EQ(posts, 0);
    destroy_object(d);

    // A contact detail alone is something to send.
    ui_->boxes.clear();
    d = show_dialog();
    choose(*d, 1);
    control<TEdit>(d, u"pTelNum")->SetCaption(u"555-0100");
    press(control<TButton>(d, u"pContinuePB"));
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(TQuestionDialogPeer::page(*d), 3);
    destroy_object(d);
}

TEST_F(QuestionDialog, ReportCarriesTheProfileNameTheDateAndTheAnswers) {
    plat::os::set_test_utc_offset(0);
    // The clock is fixed before the dialog is made, as the report carries the day; the offset of 0
    // keeps noon on the same date whatever the machine's time zone.
    plat::os::set_test_now(1773489600); // 14 March 2026, noon
    TQuestionDialog* d = show_dialog(1.5f);
    choose(*d, 2);
    answer(*d, u"Encrypt a whole drive.");
    control<TEdit>(d, u"pName")->SetCaption(u"Ann");
    control<TEdit>(d, u"pTelNum")->SetCaption(u"555-0100");
    press(control<TButton>(d, u"pContinuePB"));
    TString today;
    append_today(today);
    // The version is written with three decimals, so 1.5 reads V1.500. The two texts share one
    // line, joined by a comma. The email was left empty and gets no line of its own, so Tel#
    // follows Name directly.
    const std::u16string expected = u"Uninstalling: Data Zelvane V1.500    " + std::u16string(today.Str_ptr()) +
                                    u"\r\nAnn Lee\r\nReseller A, Key 42\r\nLinux\r\n\r\n"
                                    u"I cannot get the software to do what I want:\r\nEncrypt a whole drive.\r\n"
                                    u"\r\nName: Ann\r\nTel#: 555-0100";
    // The expected date is made by the same append_today as the test's, so this checks apart that
    // it holds the year of the fixed clock.
    EXPECT_NE(std::u16string(today.Str_ptr()).find(u"2026"), std::u16string::npos);
    EXPECT_EQ(std::u16string(TQuestionDialogPeer::report(*d).Str_ptr()), expected);
    destroy_object(d);
}

TEST_F(QuestionDialog, BackAndCancelOnEachPage) {
    TQuestionDialog* d = show_dialog();
    choose(*d, 3);
    answer(*d, u"Something else");
    press(control<TButton>(d, u"pContinuePB"));
    ASSERT_EQ(TQuestionDialogPeer::page(*d), 3);
    // Page 3 uses the same memo for the report, so the step back has to put the user's answer in
    // place of it.
    press(control<TButton>(d, u"pBackPB"));
    EXPECT_EQ(TQuestionDialogPeer::page(*d), 2);
    EXPECT_EQ(control<TMemo>(d, u"pDetails")->Caption(), u"Something else") << "the answer is kept on the way back";
    EXPECT_EQ(TQuestionDialogPeer::reason(*d), 3);
    press(control<TButton>(d, u"pBackPB"));
    expect_page1(*d);
    EXPECT_EQ(d->ModalResult(), mrNone);
    // Another reason than before, as this is what must empty the answer that survived the way back
    // from page 3.
    choose(*d, 6);
    EXPECT_EQ(control<TMemo>(d, u"pDetails")->Caption(), u"") << "a new reason starts with an empty answer";
    // The same button twice: the first press goes from page 2 to page 1, the second cancels there.
    press(control<TButton>(d, u"pBackPB"));
    press(control<TButton>(d, u"pBackPB"));
    EXPECT_EQ(d->ModalResult(), mrCancel);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(posts, 0);
    destroy_object(d);
}

TEST_F(QuestionDialog, CancelEndsTheModalRunWithoutSending) {
    auto* d = create_form<TQuestionDialog>(nullptr, 1.42f, user_name, text1, text2);
    // execute() does not return until the dialog ends, so the key has to come from a timer that
    // fires inside the modal loop. It turns itself off first, so Escape is sent once.
    TTimer cancel(nullptr);
    cancel.SetInterval(20);
    cancel.OnTimer = [&](TObject*) {
        cancel.SetEnabled(false);
        press_key(d, VK_ESCAPE);
    };
    cancel.SetEnabled(true);
    EXPECT_EQ(execute(d, true), mrCancel);
    EXPECT_EQ(posts, 0);
}

// The uninstaller runs the dialog through its seam before its first confirmation, and only
// while a host is set. Its folder is a scratch one and its confirmation is answered No.
TEST_F(QuestionDialog, TheUninstallerOffersItOnlyWithAHost) {
    // Temporary space is where the uninstaller's own copy runs, never a program folder.
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The uninstaller is run with this folder as the current one, so what it looks for is sought
    // here and not where the tests were started.
    const std::filesystem::path program = make_work_folder("question-uninstall");
    std::filesystem::current_path(program);
    // Whatever the seam hands over, the dialog runs with it.
    questionnaire_runneR = [](auto& start) {
        TString name = start.user_name;
        run_questionnaire(dynamic_cast<TBaseForm*>(start.owner), start.version, name);
    };
    std::vector<int> shown_pages;
    // Ends the dialog from inside its modal run and notes the page it was on. It is declared after
    // shown_pages, which its handler fills, and so is destroyed before it.
    TTimer watch(nullptr);
    watch.SetInterval(10);
    watch.OnTimer = [&](TObject*) {
        for (TForm* f : TForm::Forms())
            if (auto* d = dynamic_cast<TQuestionDialog*>(f); d && d->Showing() && d->ModalResult() == mrNone) {
                shown_pages.push_back(TQuestionDialogPeer::page(*d));
                EXPECT_EQ(str(TQuestionDialogPeer::text1(*d)), u"");
                EXPECT_EQ(str(TQuestionDialogPeer::text2(*d)), u"");
                EXPECT_EQ(TQuestionDialogPeer::version(*d), 0.0f) << "no program in the scratch folder";
                // On page 1 this button cancels, so the uninstaller goes on to its confirmation.
                press(control<TButton>(d, u"pBackPB"));
            }
    };
    watch.SetEnabled(true);
    for (const std::string host : {"", "questions.example"}) {
        SCOPED_TRACE(host);
        ui_->boxes.clear();
        shown_pages.clear();
        set_host(host);
        ui_->answers.assign({mb::IDNO});
        TUninstallFields fields;
        fields.host_name = u"LX";
        Uninstall(fields);
        // Without a host no page is seen; with one, page 1 exactly once.
        EXPECT_EQ(shown_pages, host.empty() ? std::vector<int>{} : std::vector<int>{1});
        ASSERT_FALSE(ui_->boxes.empty());
        EXPECT_EQ(ui_->boxes[0].title, u"Confirm Uninstall:");
    }
    // The seam is shared by the whole process, so it is emptied before other tests run.
    questionnaire_runneR = nullptr;
    // The old folder is made current again before the scratch one is removed, so the process is
    // not left in a deleted folder.
    std::filesystem::current_path(cwd);
    // The answer No must leave the program's folder standing.
    EXPECT_TRUE(std::filesystem::is_directory(program));
    std::filesystem::remove_all(program);
    EXPECT_EQ(posts, 0);
    for (TForm* f : TForm::Forms())
        EXPECT_EQ(dynamic_cast<TQuestionDialog*>(f), nullptr) << "the dialog is deleted after its run";
}

TEST_F(QuestionDialog, TimerShowsTheReportPage) {
    TQuestionDialog* d = show_dialog();
    choose(*d, 7);
    // Turned on so that finding it off afterwards is the handler's doing. The handler is called
    // directly, which spares the wait of 2000 ms. It shows page 3 although nothing was answered,
    // where Continue would have closed the dialog.
    control<TTimer>(d, u"pTimer")->SetEnabled(true);
    d->pTimerTimer(control<TTimer>(d, u"pTimer"));
    EXPECT_EQ(TQuestionDialogPeer::page(*d), 3);
    EXPECT_FALSE(control<TTimer>(d, u"pTimer")->Enabled());
    destroy_object(d);
}

TEST_F(QuestionDialog, Screenshots) {
    // Comes before the dialog is made, so that its layout already uses the real text sizes.
    use_real_metrics();
    TQuestionDialog* d = show_dialog();
    screenshot(*d, "question_page1",
               {u"Uninstaller Questionnaire:", u"I had a problem using it", u"I have another reason"});
    choose(*d, 4);
    answer(*d, u"The program stopped when I encrypted a folder of photos.");
    control<TEdit>(d, u"pName")->SetCaption(u"Ann Lee");
    control<TEdit>(d, u"pEmail")->SetCaption(u"ann@example.com");
    screenshot(*d, "question_page2",
               {u"Please describe the problem you had:", u"Ann Lee", u"ann@example.com", u"Continue"});
    press(control<TButton>(d, u"pContinuePB"));
    screenshot(*d, "question_page3", {u"Send Data", u"Uninstalling: Data Zelvane V1.420"});
    destroy_object(d);

    d = show_dialog();
    choose(*d, 5);
    // Nine characters, as in the shortest case above, so Continue is refused for want of the
    // product's name and the picture shows page 2 with its question in red.
    answer(*d, u"Other one");
    press(control<TButton>(d, u"pContinuePB"));
    screenshot(*d, "question_page2_refused", {u"Which product will you be buying", u"Other one"});
    destroy_object(d);
}

} // namespace

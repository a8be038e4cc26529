/*
 * Runs a modal questionnaire of three pages: the user picks a reason, answers the question that
 * belongs to it with optional contact details, then sees the finished report and sends it.
 * ShowPart switches the pages by reusing one set of controls, and sets page, which the Continue
 * and Back handlers read to choose their step. Create must have found the controls before FormShow
 * fills in the captions and opens page 1. The answer and the report are kept in members, so the
 * memo can be refilled on each change of page.
 */
#include "setup/questionnaire/question_dialog.h"

#include "forms/base/handler_table.h"
#include "foundation/diag/messages.h"
#include "setup/questionnaire/web_form.h"

namespace {

constexpr char16_t PAGE1_TEXT[] =
    u"Before uninstalling, please answer a few questions to help us improve this software to meet your needs.  "
    u"      Which of the following is the reason for uninstalling this software?";
constexpr char16_t PAGE3_TEXT[] = u"Thank you for your help.    Click the \"Send Data\" button\n"
                                  u"to send your answers to us, through the Internet.\n"
                                  u"This is the data that will be sent:";
// The one reason that asks for more: the name of the other product and why.
constexpr int OTHER_PRODUCT = 5;
// An answer to that reason shorter than this is taken to lack even the product's name; it only
// selects the message, while the reason's own minimum decides acceptance.
constexpr int PRODUCT_NAME_LENGTH = 10;

// A TString that never held text has no buffer; the controls take "" for it.
const char16_t* text_of(const TString& s) { return s.Str_ptr() ? s.Str_ptr() : u""; }

} // namespace

TQuestionDialog::TQuestionDialog(TComponent* owner, float installed, TString& name, TString& t1, TString& t2)
    : TBaseForm(owner), version(installed), user_name(name), text1(t1), text2(t2) {}

// Stops the timer so that no tick calls ShowPart while the form is being taken down.
TQuestionDialog::~TQuestionDialog() {
    if (pTimer)
        pTimer->SetEnabled(false);
}

void TQuestionDialog::PublishHandlers() {
    TBaseForm::PublishHandlers();
    // The texts are the names by which handlers are published, so a renamed method needs its row
    // kept in step.
    static const THandlerRow<TQuestionDialog> rows[] = {
        {u"pChoice1Click", &TQuestionDialog::pChoice1Click},
        {u"pContinuePBClick", &TQuestionDialog::pContinuePBClick},
        {u"pBackPBClick", &TQuestionDialog::pBackPBClick},
        {u"pTimerTimer", &TQuestionDialog::pTimerTimer},
    };
    publish_handlers<TQuestionDialog>(*this, rows);
}

void TQuestionDialog::Create() {
    TBaseForm::Create();
    pInstructions = find_component<TLabel>(this, u"pInstructions");
    for (int i = 0; i < NUM_REASONS; ++i) {
        // Builds pChoice1, pChoice2 and so on from the index; one digit is enough for at most nine
        // reasons.
        const String name = u"pChoice" + String(1, static_cast<char16_t>(u'1' + i));
        pChoice[i] = find_component<TButton>(this, name.c_str());
    }
    pDetails = find_component<TMemo>(this, u"pDetails");
    pPersonalHeading = find_component<TLabel>(this, u"pPersonalHeading");
    pNameHeading = find_component<TLabel>(this, u"pNameHeading");
    pName = find_component<TEdit>(this, u"pName");
    pEmailHeading = find_component<TLabel>(this, u"pEmailHeading");
    pEmail = find_component<TEdit>(this, u"pEmail");
    pTelHeading = find_component<TLabel>(this, u"pTelHeading");
    pTelNum = find_component<TEdit>(this, u"pTelNum");
    pOptional = find_component<TLabel>(this, u"pOptional");
    pContinuePB = find_component<TButton>(this, u"pContinuePB");
    pBackPB = find_component<TButton>(this, u"pBackPB");
    pTimer = find_component<TTimer>(this, u"pTimer");
}

void TQuestionDialog::FormShow(TObject*) {
    for (int i = 0; i < NUM_REASONS; ++i)
        pChoice[i]->SetCaption(REASONS[i].caption);
    ShowPart(1);
}

void TQuestionDialog::ShowContacts(bool on) {
    for (TControl* c :
         {static_cast<TControl*>(pPersonalHeading), static_cast<TControl*>(pNameHeading), static_cast<TControl*>(pName),
          static_cast<TControl*>(pEmailHeading), static_cast<TControl*>(pEmail), static_cast<TControl*>(pTelHeading),
          static_cast<TControl*>(pTelNum), static_cast<TControl*>(pOptional)})
        c->SetVisible(on);
}

// Numbers outside 1 to 3 are clamped. What the pages share is set first, then each branch sets
// what differs, so a page has to undo whatever another page changed, such as the read-only memo.
void TQuestionDialog::ShowPart(int n) {
    n = n < 1 ? 1 : n > 3 ? 3 : n;
    for (TButton* b : pChoice)
        b->SetVisible(n == 1);
    pDetails->SetVisible(n > 1);
    pContinuePB->SetVisible(n > 1);
    ShowContacts(n == 2);
    // Takes back the red, bold style AnswerAccepted gives the question after a refused answer.
    pInstructions->Font()->SetColor(clWindowText);
    pInstructions->Font()->SetStyle(0);
    if (n == 1) {
        reason = 0;
        pInstructions->SetCaption(PAGE1_TEXT);
        answer = u"";
        // Page 3 stretches the memo, so its normal height is noted here for page 2 to restore. The
        // way back from page 3 leads through page 2, so the height read here is the normal one
        // again.
        memo_height = pDetails->Height();
        pBackPB->SetCaption(u"Cancel");
        // The keyboard starts at the first reason, as the mouse would.
        SetActiveControl(pChoice[0]);
    } else if (n == 2) {
        const TReason* r = reason_of(reason);
        pInstructions->SetCaption(r ? r->question : u"");
        pPersonalHeading->SetCaption(r ? r->heading : u"");
        pDetails->SetCaption(text_of(answer));
        pDetails->SetReadOnly(false);
        pBackPB->SetCaption(u"<< Back");
        pContinuePB->SetCaption(u"Continue");
        pDetails->SetHeight(memo_height);
        set_focus(pDetails, false);
    } else {
        pInstructions->SetCaption(PAGE3_TEXT);
        // Stretches the memo down to half a button height above the button. With the button at 300
        // and 24 high, and the memo at 100, the height is 300 - 12 - 100 = 188.
        pDetails->SetHeight(pContinuePB->Top() - pContinuePB->Height() / 2 - pDetails->Top());
        pDetails->SetCaption(text_of(report));
        pDetails->SetReadOnly(true);
        pContinuePB->SetCaption(u"Send Data");
        // The contact edit that had the focus is gone: Enter now sends, as the default button.
        if (pContinuePB->CanFocus())
            set_focus(pContinuePB, false);
    }
    page = n;
}

void TQuestionDialog::pChoice1Click(TObject* sender) {
    // A click focuses the button it lands on before the handler runs, wherever it came from,
    // so the focused button is the one the user chose.
    auto* clicked = dynamic_cast<TButton*>(sender);
    if (clicked && !clicked->Focused() && clicked->CanFocus())
        clicked->SetFocus();
    // The focused button wins wherever it stands in the row; the clicked one counts only while no
    // reason is found, which covers a button that could not take the focus. Reasons are numbered
    // from 1, and 0 means none. The number must be set before ShowPart(2), which looks up the
    // question by it.
    reason = 0;
    for (int i = 0; i < NUM_REASONS; ++i)
        if (pChoice[i]->Focused() || (pChoice[i] == clicked && reason == 0))
            reason = i + 1;
    ShowPart(2);
}

void TQuestionDialog::pBackPBClick(TObject*) {
    if (page <= 1)
        SetModalResult(mrCancel);
    else
        ShowPart(page - 1);
}

// Stores the memo's text in answer even when it is refused. A reason that is not found sets no
// minimum. For reason 5, an answer of 6 characters that is too short brings the request for a
// name, one of 10 or more the request for reasons.
bool TQuestionDialog::AnswerAccepted() {
    answer = pDetails->Caption().c_str();
    const TReason* r = reason_of(reason);
    if (!r || answer.Length() >= r->minimum)
        return true;
    const char16_t* text = u"Please provide an answer to the question.";
    if (reason == OTHER_PRODUCT)
        text = answer.Length() < PRODUCT_NAME_LENGTH
                   ? u"Please provide the name of the software you will be buying."
                   : u"Please describe some of your reasons for buying that software.";
    info_box(text, this);
    pInstructions->Font()->SetColor(clRed);
    pInstructions->Font()->SetStyle(fsBold);
    set_focus(pDetails, false);
    return false;
}

// Runs on each accepted Continue from page 2, so changes made after going back reach the report.
// It takes the answer from the member AnswerAccepted has just set, and the contact details from
// the edits.
void TQuestionDialog::BuildReport() {
    TReportParts parts;
    parts.version = version;
    parts.user_name = user_name;
    parts.text1 = text1;
    parts.text2 = text2;
    fill_system_parts(parts);
    parts.reason = reason;
    parts.answer = answer;
    parts.name = pName->Caption().c_str();
    parts.email = pEmail->Caption().c_str();
    parts.tel = pTelNum->Caption().c_str();
    build_report(report, parts);
}

void TQuestionDialog::SendReport() {
    // If sending fails, the user gets the contact text instead; the dialog closes with mrOk either
    // way.
    if (!send_answers(this, report)) {
        TString text;
        contact_text(text);
        info_box(text_of(text), this);
    }
    SetModalResult(mrOk);
}

void TQuestionDialog::pContinuePBClick(TObject*) {
    if (page == 3) {
        SendReport();
        return;
    }
    if (page != 2 || !AnswerAccepted())
        return;
    BuildReport();
    // Reached with an empty answer only when the reason accepts one. With no contact details
    // either there is nothing to send, so the contact text is shown and page 3 is skipped.
    if (answer.IsEmpty() && pName->Caption().empty() && pEmail->Caption().empty() && pTelNum->Caption().empty()) {
        TString text;
        contact_text(text);
        info_box(text_of(text), this);
        SetModalResult(mrOk);
        return;
    }
    // While the timer runs, its tick opens page 3, so it is not opened here as well.
    if (!pTimer->Enabled())
        ShowPart(3);
}

void TQuestionDialog::pTimerTimer(TObject*) {
    ShowPart(3);
    // Makes the timer fire once per start; left enabled, it would bring page 3 back after the user
    // had gone back.
    pTimer->SetEnabled(false);
}

bool questionnaire_offered() { return !question_post_host().empty(); }

void run_questionnaire(TBaseForm* owner, float version, TString& user_name) {
    // Tested here too, so a caller need not ask questionnaire_offered first.
    if (!questionnaire_offered())
        return;
    TString text1, text2;
    execute(create_form<TQuestionDialog>(owner, version, user_name, text1, text2), true);
}

#pragma once

// TQuestionDialog: the uninstall questionnaire. Page 1 asks for the reason, page 2 for an
// answer to that reason's question and optional contact details, page 3 shows the report and
// sends it to the maker. Nothing here ever stands in the way of the uninstall: whatever the
// user or the network does, the dialog closes and the uninstall goes on.

#include "forms/base/base_form.h"
#include "platform/vcl/tedit.h"
#include "setup/questionnaire/question_report.h"

class TQuestionDialog : public TBaseForm {
public:
    // The installed version, the user's name from the profile and two further texts, which
    // the report carries under the name.
    TQuestionDialog(TComponent* owner, float version, TString& user_name, TString& text1, TString& text2);
    ~TQuestionDialog() override;
    String ClassName() const override { return u"TQuestionDialog"; }

    void PublishHandlers() override;
    void Create() override;

    // The base form's show handler is not run: the dialog is neither scaled nor coloured.
    void FormShow(TObject* sender) override;
    virtual void pChoice1Click(TObject* sender);
    virtual void pContinuePBClick(TObject* sender);
    virtual void pBackPBClick(TObject* sender);
    virtual void pTimerTimer(TObject* sender);
    // Pages 1 to 3; other numbers are taken as the nearest of them.
    void ShowPart(int page);

private:
    // What tests read beyond the controls, which they find by name.
    friend struct TQuestionDialogPeer;

    TLabel* pInstructions = nullptr;
    TButton* pChoice[NUM_REASONS] = {};
    TMemo* pDetails = nullptr;
    TLabel* pPersonalHeading = nullptr;
    TLabel* pNameHeading = nullptr;
    TEdit* pName = nullptr;
    TLabel* pEmailHeading = nullptr;
    TEdit* pEmail = nullptr;
    TLabel* pTelHeading = nullptr;
    TEdit* pTelNum = nullptr;
    TLabel* pOptional = nullptr;
    TButton* pContinuePB = nullptr;
    TButton* pBackPB = nullptr;
    TTimer* pTimer = nullptr;

    float version;
    TString& user_name;
    TString& text1;
    TString& text2;
    int reason = 0;
    int page = 1;
    TString report;
    TString answer;
    int memo_height = 0;

    void ShowContacts(bool on);
    // Page 2's checks; true when the answer is long enough.
    bool AnswerAccepted();
    void BuildReport();
    void SendReport();
};

// The uninstaller's questionnaire step: offered only when a questionnaire host is set, since
// without one nothing could be sent. Runs the dialog modally over the owner with the
// installed version, the user's name from the profile and two empty texts, and deletes it.
bool questionnaire_offered();
void run_questionnaire(TBaseForm* owner, float version, TString& user_name);

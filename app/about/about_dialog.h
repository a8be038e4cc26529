#pragma once

// TAboutDialog: the product's version, the system the program runs on and the rights
// notice with its years.

#include "forms/base/base_form.h"
#include "foundation/text/tstring.h"

class TImage;
class TLabel;
class TButton;
class TPopupMenu;
class TMenuItem;

class TAboutDialog : public TBaseForm {
public:
    TAboutDialog(TComponent* owner, const char16_t* title, const char16_t* first_year);
    ~TAboutDialog() override;
    String ClassName() const override { return u"TAboutDialog"; }

    void PublishHandlers() override;
    void Create() override;

    void FormShow(TObject* sender) override;
    void FormDestroy(TObject* sender) override;
    virtual void pExitClick(TObject* sender);

private:
    TImage* IC_QUENOR = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* pProgVersion = nullptr;
    TLabel* pWinVersion = nullptr;
    TLabel* pNotice = nullptr;
    TButton* pOk = nullptr;
    TPopupMenu* pPopupMenu = nullptr;
    TMenuItem* pExit = nullptr;

    TString title;
    const char16_t* first_year = nullptr;
};

// The notice's years: "yyyy-YYYY" becomes the one year when it is the first, else yyyy
// the first year and YYYY this one.
void fill_notice_years(TString& notice, const char16_t* first_year, int this_year);
// The system line: the details on Linux ("LX"), name and details on a Mac, else the
// Windows name and details.
void system_line(TString& out, const TString& name, const TString& details);

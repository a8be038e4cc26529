#pragma once

// TpDirBox: a small dialog in which the user types or browses for the folder to install
// into. It refuses a folder the program could not keep its files up to date in: one below
// "Program Files", one on a network volume, and anything that is not a full path. The
// install wizard chooses its folder by other means; this dialog is there for a caller that
// wants a typed folder.

#include "forms/base/base_form.h"
#include "platform/vcl/tedit.h"

// Whether the folder (a UTF-8 path) can be opened and listed.
bool dir_exists(const char* path);

// The refusal for a typed install folder, or null when it is accepted: a full path other
// than "/" that lies on no network volume of the volume table and does not name a
// "Program Files" folder (any case).
const char16_t* install_folder_error(const TString& folder);

class TpDirBox : public TBaseForm {
public:
    // The caller's folder is shown when the dialog opens and takes the accepted text.
    TpDirBox(TComponent* owner, TString& folder);
    String ClassName() const override { return u"TpDirBox"; }

    void PublishHandlers() override;
    void Create() override;

    // The base form's show handler is not run: the dialog is neither scaled nor coloured.
    void FormShow(TObject* sender) override;
    virtual void pOKClick(TObject* sender);
    virtual void pBrowseClick(TObject* sender);

private:
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* pDirectory = nullptr;
    TLabel* pConvertMsg = nullptr;
    TButton* pOK = nullptr;
    TButton* pCancel = nullptr;
    TButton* pBrowse = nullptr;

    TString& folder;
};

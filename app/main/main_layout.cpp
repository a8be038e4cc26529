// Placing the main window's pictures and links once their sizes are known: two columns
// of encrypt and decrypt buttons under their headings, the settings and key-pair buttons
// beside them, a lower row spread over the width, and the links centred below it.
#include "app/main/main_form.h"
#include "forms/text/layout_measures.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tshapes.h"

void same_size(TImage* image, TImageList* list) {
    image->SetBounds(image->Left(), image->Top(), list->Width(), list->Height());
}

void TZVMainForm::AdjustImage(TImage* reference, TImage* image, char direction, int gap) {
    if (direction == 'H') {
        image->SetTop(reference->Top() + (reference->Height() - image->Height()) / 2);
        image->SetLeft(reference->Left() + reference->Width() + gap);
    } else {
        image->SetLeft(reference->Left() + (reference->Width() - image->Width()) / 2);
        image->SetTop(reference->Top() + reference->Height() + gap);
    }
}

void TZVMainForm::LayoutButtons() {
    // 1-2: the headings and the file buttons under them.
    same_size(EHeading, MainImageList);
    same_size(DHeading, MainImageList);
    AdjustImage(EHeading, DHeading, 'H', 0);
    EFileBtn.Setup(EFile, MainImageList, 0, [this] { EncryptFileW(); });
    AdjustImage(EHeading, EFile, 'V', 0);
    DFileBtn.Setup(DFile, MainImageList, 0, [this] { DecryptFileW(); });
    AdjustImage(EFile, DFile, 'H', 0);
    // 3: settings and key pair right of the columns.
    GearIBtn.Setup(GearBtn, GearImageList, 0, [this] { Prefs(); });
    AdjustImage(DFile, GearBtn, 'H', 28);
    KeysIBtn.Setup(KeysBtn, KeysImageList, 0, [this] { CreateKeys(); });
    AdjustImage(GearBtn, KeysBtn, 'H', 28);
    // 4: folder and text rows.
    EFolderBtn.Setup(EFolder, MainImageList, 3, [this] { EncryptFolder(); });
    AdjustImage(EFile, EFolder, 'V', 0);
    DFolderBtn.Setup(DFolder, MainImageList, 3, [this] { DecryptFolder(); });
    AdjustImage(EFolder, DFolder, 'H', 0);
    ETextBtn.Setup(EText, MainImageList, 6, [this] { EncryptText(); });
    AdjustImage(EFolder, EText, 'V', 0);
    DTextBtn.Setup(DText, MainImageList, 6, [this] { DecryptText(); });
    AdjustImage(EText, DText, 'H', 0);
    // 5-6: the width follows the key-pair button; the lower row shares the height left.
    SetClientWidth(KeysBtn->Left() + KeysBtn->Width() + 2 * OBJ_GAP);
    const int v = (ClientHeight() - KeysBtn->Top() - KeysBtn->Height() - PeopleBtn->Height() - HowTo->Height()) / 3;
    // 7-9: the lower row; a window too low for it lets it overlap the rows above.
    RecoverIBtn.Setup(RecoverBtn, RecoverImageList, 0, [this] { RecoverPw(); });
    AdjustImage(EText, RecoverBtn, 'V', v);
    const int h =
        (ClientWidth() - RecoverBtn->Width() - 2 * RecoverBtn->Left() - PeopleBtn->Width() - EmailBtn->Width()) / 2;
    PeopleIBtn.Setup(PeopleBtn, PeopleImageList, 0, [this] { EditPeople(); });
    AdjustImage(RecoverBtn, PeopleBtn, 'H', h);
    EmailIBtn.Setup(EmailBtn, EmailImageList, 0, [this] { Emails(); });
    AdjustImage(PeopleBtn, EmailBtn, 'H', h);
    // 10: the links on one line halfway between the lower row and the bottom.
    const int top = (PeopleBtn->Top() + PeopleBtn->Height() + ClientHeight()) / 2 - HowTo->Height() / 2;
    const int g = (ClientWidth() - HowTo->Width() - About->Width() - Backup->Width()) / 4;
    HowTo->SetLeft(g);
    About->SetLeft(HowTo->Left() + HowTo->Width() + g);
    Backup->SetLeft(About->Left() + About->Width() + g);
    for (TLabel* link : {HowTo, About, Backup})
        link->SetTop(top);
}

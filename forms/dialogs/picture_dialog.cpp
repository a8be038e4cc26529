/*
 * Keeps one open dialog and runs it again until the chosen name has an accepted suffix or a run
 * fails. Only the name is judged; the file itself is not opened here. The caller's path is written
 * only on acceptance.
 */
#include "forms/dialogs/picture_dialog.h"

#include "forms/dialogs/dialog_owner.h"
#include "forms/dialogs/file_dialogs.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/text/tstring.h"

namespace {

bool is_picture_type(const TString& path) {
    TString name(name_startP(path.Str_ptr()));
    TString type;
    get_suffix(type, name);
    return type == u"bmp" || type == u"jpg" || type == u"jpeg" || type == u"pdf";
}

} // namespace

bool picture_dialog(TString& path, TComponent* owner, const TString& title, const char16_t* folder) {
    TKeepCurrentFolder keep;
    auto dialog = make_dialog<TOpenPictureDialog>(owner);
    dialog->Filter = u"Image Files (JPG,JPEG,BMP,PDF)|*.JPG;*.JPEG;*.bmp;*.pdf";
    dialog->FilterIndex = 0;
    dialog->Title = title.Str_ptr() ? title.Str_ptr() : u"";
    dialog->InitialDir = folder ? folder : u"";
    dialog->DefaultExt = u"JPG";
    dialog->Options = ofHideReadOnly;
    for (;;) {
        // Each round starts from the caller's path again, not from the name just refused.
        dialog->FileName = path.Str_ptr() ? path.Str_ptr() : u"";
        // This also ends the loop when the dialog was deleted along with its owner, since it must
        // not be run again.
        if (!run_dialog(*dialog))
            return false;
        TString chosen(dialog->FileName.c_str());
        if (is_picture_type(chosen)) {
            path = chosen;
            return true;
        }
        TString msg(u"The file: ");
        msg << chosen << u"\n   is not a valid image type.\n   (Image files should be bitmap or JPEG)";
        info_box(msg.Str_ptr(), nullptr);
    }
}

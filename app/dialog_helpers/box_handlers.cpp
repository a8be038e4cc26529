/*
 * Masks and unmasks a key box through a flag the dialog owns, so repeated key events change
 * nothing, and swaps a text box's content for pasted text.
 */
#include "app/dialog_helpers/box_handlers.h"

#include "forms/controls/paste_text.h"
#include "platform/vcl/tedit.h"

void reveal_key_on_ctrl(TEdit* box, WORD key, bool& hidden) {
    if (key != VK_CONTROL || !hidden)
        return;
    hidden = false;
    box->SetPasswordChar(0);
}

void mask_key_again(TEdit* box, bool& hidden) {
    if (hidden)
        return;
    hidden = true;
    box->SetPasswordChar(u'*');
}

void paste_into_empty(TMemo* box) {
    box->SetCaption(u"");
    paste_text(box);
}

/*
 * Puts clipboard text into an edit or a memo. The key form only filters the keystroke and hands
 * over to the plain form, which ends quietly when there is no text to paste.
 */
#include "forms/controls/paste_text.h"

#include "forms/main/clip_data.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tscreen.h"

void paste_text(TControl* control) {
    if (!control || !object_alive(control))
        return;
    String text = Clipboard()->AsText();
    if (text.empty()) {
        // What the plain read cannot deliver, the text formats may still hold.
        TString raw;
        clip_format_text(raw);
        if (raw.Str_ptr())
            text = raw.Str_ptr();
    }
    TString check(text.c_str());
    if (!check.IsAny())
        return;
    // The exact class name picks the setter, so a control reporting another name is left
    // unchanged.
    if (control->ClassName() == u"TEdit")
        static_cast<TEdit*>(control)->SetSelText(text);
    else if (control->ClassName() == u"TMemo")
        static_cast<TMemo*>(control)->SetCaption(text);
}

void paste_text(TControl* control, WORD& key, TShiftState shift) {
    if ((key == 45 && (shift & ssShift)) || (key == 86 && (shift & ssCtrl)))
        paste_text(control);
}

/*
 * Drives a picture's look from its mouse events by copying one frame of an image list into it.
 * Setup checks the list and the picture's size before it attaches the handlers, and these all draw
 * through show_frame. While a click's action runs, busy_ holds the pressed frame against hover
 * events.
 */
#include "app/main/ibutton.h"

#include <memory>

#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"
#include "platform/vcl/tshapes.h"

void TIButton::Setup(TImage* picture, TImageList* list, int baseFrame, TAction action) {
    list_ = list;
    if (!list) {
        debug_msg(u"Image list is not setup", 1);
        return;
    }
    // Frames are numbered from 0, so a base of 3 uses 3, 4 and 5 and needs 6 images.
    const int needed = baseFrame + 3;
    if (list->Count() < needed) {
        TString text(u"Image list needs ");
        text << needed << u" images but has ";
        if (list->Count() == 0)
            text << u"none";
        else
            text << u"only " << list->Count();
        debug_msg(text.Str_ptr(), 1);
        return;
    }
    picture->SetBounds(picture->Left(), picture->Top(), list->Width(), list->Height());
    // The size is read back because the picture may not have taken the bounds just set.
    if (picture->Width() != list->Width() || picture->Height() != list->Height()) {
        TString text(u"Size of image: ");
        text << picture->Name().c_str() << u"[" << baseFrame << u"] (" << picture->Width() << u"x" << picture->Height()
             << u") != size of list (" << list->Width() << u"x" << list->Height() << u")";
        debug_msg(text.Str_ptr(), 1);
        return;
    }
    picture_ = picture;
    base_ = baseFrame;
    // The handlers capture this, so the button must stay at its address while the picture can
    // raise events.
    picture->OnMouseEnter = [this](TObject* s) { IMouseEnter(s); };
    picture->OnClick = [this](TObject* s) { IClick(s); };
    picture->OnMouseLeave = [this](TObject* s) { IMouseLeave(s); };
    if (!busy_)
        show_frame(base_);
    action_ = std::move(action);
}

void TIButton::IMouseEnter(TObject*) {
    if (!busy_)
        show_frame(base_ + 1);
}

void TIButton::IMouseLeave(TObject*) {
    if (!busy_)
        show_frame(base_);
}

void TIButton::IClick(TObject*) {
    show_frame(base_ + 2);
    busy_ = true;
    // The pressed picture is painted before the dialog takes over.
    tslice();
    if (action_)
        action_();
    busy_ = false;
    // Returns to the normal frame even if the mouse is still over the picture.
    show_frame(base_);
}

void TIButton::show_frame(int frame) {
    if (!picture_ || !list_)
        return;
    auto bitmap = std::make_unique<TBitmap>();
    // Without a bitmap the old picture stays, and shown_ still names it.
    if (!list_->GetBitmap(frame, bitmap.get()))
        return;
    picture_->Picture()->SetGraphic(std::move(bitmap));
    shown_ = frame;
}

#pragma once

// A picture that behaves as a three-state button by swapping frames of an image list:
// frame base+0 normal, base+1 under the mouse, base+2 pressed.

#include <functional>

class TImage;
class TImageList;
class TObject;

class TIButton {
public:
    using TAction = std::function<void()>;

    // Sizes the picture to the list's frames and binds it; reports a list that is missing,
    // too short or whose frames the picture cannot take, and then binds nothing.
    void Setup(TImage* picture, TImageList* list, int baseFrame, TAction action);
    void IMouseEnter(TObject* sender);
    void IMouseLeave(TObject* sender);
    // Shows the pressed frame while the action runs; hover changes wait until it ends.
    void IClick(TObject* sender);

    TImage* Picture() const { return picture_; }
    TImageList* List() const { return list_; }
    int BaseFrame() const { return base_; }
    bool Busy() const { return busy_; }
    // The frame on show, -1 before the first.
    int Shown() const { return shown_; }

private:
    void show_frame(int frame);

    TImage* picture_ = nullptr;
    TImageList* list_ = nullptr;
    int base_ = 0;
    bool busy_ = false;
    int shown_ = -1;
    TAction action_;
};

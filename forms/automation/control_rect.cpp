// A base form tells another process of ours where one of its controls is on the screen, so
// that a program driving it (the end-to-end runs) clicks a control found by its name
// instead of a point that moves with the fonts and the layout. The name comes in 8-byte
// blocks as for the other requests; every control of the form is searched, inside panels
// too, and a control without a window (an image button, a label) counts as well. The form's
// class name ("TPermDialog") gives the form's inside: a driving program that sees the window elsewhere than the
// program does (a window manager that never tells the program where its frame went) moves
// every control's place by the difference.

#include <algorithm>
#include <cstdint>
#include <string>

#include "forms/base/base_form.h"
#include "foundation/text/text_compare.h"
#include "platform/vcl/window_messages.h"

namespace {

constexpr std::intptr_t INCOMPLETE = -5;
constexpr std::intptr_t NOT_FOUND = -4;
constexpr std::intptr_t NOT_SHOWN = -3;

TControl* find_anywhere(const std::string& name, TWinControl* container) {
    for (int i = 0; container && i < container->ControlCount(); ++i) {
        TControl* child = container->Controls(i);
        if (match(name.c_str(), child->Name().c_str(), 0) == match_code::equal)
            return child;
        if (TControl* inside = find_anywhere(name, dynamic_cast<TWinControl*>(child)))
            return inside;
    }
    return nullptr;
}

// Four fields of 16 bits, left, top, width and height from the low end; each field holds
// 0 to 32767, so the answer is never one of the negative codes.
std::intptr_t packed(int left, int top, int width, int height) {
    auto field = [](int v) { return static_cast<std::uint64_t>(std::clamp(v, 0, 32767)); };
    return static_cast<std::intptr_t>(field(left) | field(top) << 16 | field(width) << 32 | field(height) << 48);
}

} // namespace

unsigned ZV_CONTROL_RECT = 0;

void TBaseForm::ControlRect(TMessage& message) {
    if (!BlockReceived(message.LParam)) {
        message.Result = INCOMPLETE;
        return;
    }
    const std::string name = ReceivedName();
    if (!name.empty() && match(name.c_str(), ClassName().c_str(), 0) == match_code::equal) {
        const TPoint origin = ClientToScreen({0, 0});
        message.Result = Showing() ? packed(origin.x, origin.y, ClientWidth(), ClientHeight()) : NOT_SHOWN;
        return;
    }
    TControl* control = name.empty() ? nullptr : find_anywhere(name, this);
    if (!control) {
        message.Result = NOT_FOUND;
        return;
    }
    if (!control->Showing() || !control->Parent()) {
        message.Result = NOT_SHOWN;
        return;
    }
    // Left and top are in the parent's client coordinates.
    const TPoint origin = control->Parent()->ClientToScreen({control->Left(), control->Top()});
    message.Result = packed(origin.x, origin.y, control->Width(), control->Height());
}

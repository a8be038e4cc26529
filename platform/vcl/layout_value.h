#pragma once

// One property value of a form layout as the layout text writes it: a number, a quoted
// text, a name (True, clBtnFace, taRightJustify, a handler's name), a set of names in
// brackets or a list of texts in parentheses.

#include <string>
#include <variant>
#include <vector>

#include "platform/vcl/vcl_types.h"

struct TLayoutValue {
    enum TKind { Number, Text, Ident, Set, List };
    TKind kind = Number;
    long long number = 0;
    String text;               // Text and Ident
    std::vector<String> items; // Set (names) and List (texts)

    bool is_true() const { return kind == Ident && (text == u"True" || text == u"true"); }
    int as_int() const { return static_cast<int>(number); }
};

// A handler a form publishes by name, in the shapes the layouts bind.
using THandler =
    std::variant<TNotifyEvent, TKeyEvent, TKeyPressEvent, TMouseEvent, TMouseMoveEvent, TCloseEvent, TCloseQueryEvent>;

// Sets an event from a published handler when the shapes agree.
template <typename Event> bool bind_handler(Event& event, const THandler& handler) {
    if (const Event* h = std::get_if<Event>(&handler)) {
        event = *h;
        return true;
    }
    return false;
}

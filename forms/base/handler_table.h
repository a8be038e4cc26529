#pragma once

// The handlers a form's layout binds by name, as one table: each name stands once, beside
// the member it reaches, and the table reads like the layout's list of events. Every form
// publishes its handlers this way.

#include <functional>
#include <span>
#include <variant>

#include "platform/vcl/tform.h"

template <class Form> struct THandlerRow {
    const char16_t* name;
    // One member of each shape the layouts bind (the alternatives of THandler).
    std::variant<void (Form::*)(TObject*), void (Form::*)(TObject*, WORD&, TShiftState),
                 void (Form::*)(TObject*, char16_t&), void (Form::*)(TObject*, TMouseButton, TShiftState, int, int),
                 void (Form::*)(TObject*, TShiftState, int, int), void (Form::*)(TObject*, TCloseAction&),
                 void (Form::*)(TObject*, bool&)>
        member;
};

// The member called through the form as an event of the same shape. A call through the
// form runs a derived form's override of a virtual handler.
template <class Form, class... Args> THandler bound_handler(Form& form, void (Form::*member)(Args...)) {
    return std::function<void(Args...)>([&form, member](Args... args) { (form.*member)(args...); });
}

// Publishes every row on the form.
template <class Form> void publish_handlers(Form& form, std::span<const THandlerRow<Form>> rows) {
    for (const THandlerRow<Form>& row : rows)
        std::visit([&](auto member) { form.Publish(row.name, bound_handler(form, member)); }, row.member);
}

#pragma once

// The handlers a dialog's layout binds by name, as one table: each name stands once, beside
// the member it reaches, and the table reads like the layout's list of events.

#include <span>
#include <variant>

#include "platform/vcl/tform.h"

template <class Dialog> struct THandlerRow {
    const char16_t* name;
    std::variant<void (Dialog::*)(TObject*), void (Dialog::*)(TObject*, WORD&, TShiftState)> member;
};

// Publishes every row on the dialog. The members are called through the dialog, so a
// derived dialog's override of a handler is the one that runs.
template <class Dialog> void publish_handlers(Dialog& dialog, std::span<const THandlerRow<Dialog>> rows) {
    for (const THandlerRow<Dialog>& row : rows) {
        if (const auto* notify = std::get_if<0>(&row.member)) {
            dialog.Publish(row.name, TNotifyEvent([&dialog, member = *notify](TObject* s) { (dialog.*member)(s); }));
            continue;
        }
        dialog.Publish(row.name, TKeyEvent([&dialog, member = std::get<1>(row.member)](
                                               TObject* s, WORD& k, TShiftState sh) { (dialog.*member)(s, k, sh); }));
    }
}

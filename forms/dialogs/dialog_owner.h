#pragma once

// A dialog component made for one call: its owner may take it along while it runs (a
// closing form deletes its components), so it is deleted at the end of the call only when
// it is still alive, and a run counts only when the dialog survived it.

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/vcl/dialogs.h"

struct TDialogDeleter {
    std::uint64_t serial = 0;
    void operator()(TOpenDialog* dialog) const {
        if (object_alive(dialog, serial))
            destroy_object(dialog);
    }
};

template <class T> using TDialogPtr = std::unique_ptr<T, TDialogDeleter>;

// The dialog is made with its owner; the pointer deletes it unless the owner did.
template <class T, class... Args> TDialogPtr<T> make_dialog(TComponent* owner, Args&&... args) {
    auto* dialog = new T(owner, std::forward<Args>(args)...);
    return TDialogPtr<T>(dialog, TDialogDeleter{dialog->Serial()});
}

inline bool run_dialog(TOpenDialog& dialog) {
    const std::uint64_t serial = dialog.Serial();
    return dialog.Execute() && object_alive(&dialog, serial);
}

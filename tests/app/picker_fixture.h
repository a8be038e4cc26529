#pragma once

// The main window's buttons that open a picker and then a dialog: the file dialog is answered
// on its real widgets by `picker`, the dialog of type TDialog by `on_dialog` as soon as it
// shows. A dialog still open three seconds later is cancelled and fails the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/vcl/dialogs.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/ttimer.h"

template <class TBase, class TDialog> class TPickerTest : public TBase {
protected:
    void SetUp() override {
        TBase::SetUp();
        this->use_lasting_toolkit_config();
        this->keep_dialog_watcher([this](TDialogOnScreen& d) {
            ++pickers_seen;
            if (picker)
                picker(d);
        });
        watcher_ = std::make_unique<TTimer>(nullptr);
        watcher_->SetInterval(10);
        watcher_->OnTimer = [this](TObject*) { watch(); };
        watcher_->SetEnabled(true);
    }
    void TearDown() override {
        watcher_.reset();
        this->keep_dialog_watcher(nullptr);
        EXPECT_FALSE(left_open) << "a dialog was left open";
        TBase::TearDown();
    }

    std::function<void(TDialogOnScreen&)> picker;
    std::function<void(TDialog&)> on_dialog;
    int pickers_seen = 0;
    bool left_open = false;

private:
    void watch() {
        for (TForm* f : TForm::Forms()) {
            auto* d = dynamic_cast<TDialog*>(f);
            if (!d || !d->Showing() || d->ModalResult() != mrNone)
                continue;
            if (d != seen_) {
                seen_ = d;
                ticks_ = 0;
                if (on_dialog)
                    on_dialog(*d);
            } else if (++ticks_ > 300) {
                left_open = true;
                d->SetModalResult(mrCancel);
            }
        }
    }

    std::unique_ptr<TTimer> watcher_;
    TDialog* seen_ = nullptr;
    int ticks_ = 0;
};

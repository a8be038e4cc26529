#include "platform/vcl/vcl_testing_state.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include "platform/vcl/tapplication.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/vcl_testing.h"

namespace {

// A box answer that found no box must not press a button of the next test's box.
void drop_waiting_answers() {
    for (QTimer* poll :
         QCoreApplication::instance()->findChildren<QTimer*>(answer_poll_name(), Qt::FindDirectChildrenOnly))
        delete poll;
}

void run_pending_deletes() {
    Application->ProcessMessages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void reset_window_state() {
    if (!Application || !QCoreApplication::instance())
        return;
    drop_waiting_answers();
    while (!TForm::Forms().empty())
        destroy_object(TForm::Forms().back());
    run_pending_deletes();

    Application->OnIdle = nullptr;
    Application->OnMessage = nullptr;
    Application->OnException = nullptr;
    Application->SetMainForm(nullptr);
    Application->terminated_ = false;
    Application->minimized_ = false;
    Application->title_ = u"Zelvane";
    Application->help_file_.clear();
    Screen->ClearTestSettings();
    Screen->SetCursor(crDefault);
    Mouse->program_move_.reset();
    Mouse->test_device_.reset();
    Clipboard()->Clear();

    // Forms reach these while they go, so they go back after the forms.
    set_layout_reporter(nullptr);
    (void)set_window_directory(nullptr);
}

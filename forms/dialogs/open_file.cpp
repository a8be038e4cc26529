#include "forms/dialogs/open_file.h"

#include <climits>
#include <cstdint>

#include "foundation/ui/program_hooks.h"

int open_file_timeout_ms(int t) {
    if (t <= 0)
        return 0;
    // Every value counts minutes: an idle time of 30 minutes must not close the dialog after
    // 30 seconds, long before the program itself would have closed for idleness.
    const std::int64_t ms = static_cast<std::int64_t>(t) * 60000;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

TOpenFile::TOpenFile(TComponent* owner, int t) : TOpenDialog(owner), timeout_ms(open_file_timeout_ms(t)) {
    if (timeout_ms == 0)
        return;
    close_timer = new TTimer(this);
    close_timer->SetInterval(static_cast<unsigned>(timeout_ms));
    close_timer->OnTimer = [this](TObject* sender) { OnTimer(sender); };
    close_timer->Restart();
}

TOpenFile::~TOpenFile() {
    // The timer goes first, so it cannot fire into a dialog that is half gone.
    destroy_object(close_timer);
    close_timer = nullptr;
}

void TOpenFile::OnTimer(TObject*) {
    // The main program counts this time as idle, so its own idle close is not put off by a
    // dialog nobody answered.
    add_idle(timeout_ms);
    PostClose();
}

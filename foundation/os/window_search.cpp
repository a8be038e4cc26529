// Windows of other programs of ours: the single-instance test and the installer's wait.
#include <chrono>

#include "foundation/build_variant.h"
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "foundation/os/os_helpers.h"
#include "foundation/os/program_close.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/ui_service.h"
#include "platform/os/state_resets.h"
#include "platform/os/utf.h"
#include "platform/os/window_registry.h"

const char16_t* const IDE_TITLE = u"Zelvane Development Environment";
int prog_running_wait_mS = 200;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(prog_running_wait_mS);

namespace {

// Longer than the other copy waits for its window system's answer.
constexpr int ACTIVATE_ANSWER_MS = 5000;

bool first_window(const char16_t* window_class, const char16_t* window_title, plat::os::TWindowEntry& entry) {
    std::vector<plat::os::TWindowEntry> found =
        plat::os::find_windows(plat::os::to_utf8(window_class), plat::os::to_utf8(window_title));
    if (found.empty())
        return false;
    entry = found.front();
    return true;
}

// The title as the system read it: at most 49 characters.
bool title_has_quenor(const plat::os::TWindowEntry& entry) {
    std::u16string title = plat::os::from_utf8(entry.title);
    if (title.size() > 49)
        title.resize(49);
    return title.find(u"Quenor") != std::u16string::npos;
}

// The installer's main window carries the maker's name in its caption; it counts all the
// same, or no program could tell that the installer runs.
bool counts_whatever_its_title(const plat::os::TWindowEntry& entry) { return entry.class_name == "TpSetupForm"; }

// Five rounds: the window must be there in each, and windows with "Quenor" in their titles
// never count, but for the installer's main window.
bool lasting_window(const char16_t* window_class, const char16_t* window_title, plat::os::TWindowEntry& entry) {
    for (int round = 0; round < 5; ++round) {
        if (!first_window(window_class, window_title, entry))
            return false;
        if (title_has_quenor(entry) && !counts_whatever_its_title(entry))
            return false;
        if (round < 4)
            nwdelay(prog_running_wait_mS);
    }
    return true;
}

void bring_to_front(const plat::os::TWindowEntry& entry) {
    if (entry.pid == ::getpid()) {
        ui().set_focus(plat::os::window_handle_of(entry));
        return;
    }
    const plat::os::TWindowMessage activate = plat::os::activate_request();
    int64_t raised = 0;
    // The other copy answers once its window system has said whether its window came
    // forward, which a window manager may take a moment to say: 1 it came, 2 it did not and
    // the other program tells the user what it waits for, 0 it did not. Then the user, who
    // looks for it, is told so by this copy, whose box the desktop shows.
    if (plat::os::send_window_message(entry, activate, raised, ACTIVATE_ANSWER_MS).ok() && raised == 0)
        info_box(u"Cannot make this window active", nullptr);
}

} // namespace

bool is_from_ide(const char16_t* window_class) {
    plat::os::TWindowEntry entry;
    return first_window(window_class, IDE_TITLE, entry);
}

void nwdelay(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
    }
}

bool is_prog_running(const char16_t* window_class, const char16_t* message, const char16_t* title) {
    if (is_from_ide(window_class))
        return false;
    plat::os::TWindowEntry entry;
    if (!lasting_window(window_class, u"", entry))
        return false;
    // The message as it stands: a window's handle means nothing to the user.
    msg_box(message ? message : u"", title, mb::OK);
    bring_to_front(entry);
    return true;
}

short ask_to_close_program(const char16_t* window_class, const char16_t* message, const char16_t* title) {
    if (is_from_ide(window_class))
        return 0;
    plat::os::TWindowEntry entry;
    if (!lasting_window(window_class, u"", entry))
        return 0;
    // Raised first, so that the window to close is there to see while the box waits.
    bring_to_front(entry);
    return msg_box(message ? message : u"", title, mb::RETRYCANCEL | mb::ICONWARNING) == mb::IDRETRY ? mb::IDRETRY
                                                                                                     : mb::IDCANCEL;
}

bool is_prog_running(const char16_t* window_class, const char16_t* window_title, HWND& found) {
    bool by_class = window_class && *window_class;
    if (is_installer_build() && !by_class)
        return false;
    if (!by_class && !(window_title && *window_title))
        return false;
    plat::os::TWindowEntry entry;
    if (!lasting_window(by_class ? window_class : u"", by_class ? u"" : window_title, entry))
        return false;
    found = plat::os::window_handle_of(entry);
    return true;
}

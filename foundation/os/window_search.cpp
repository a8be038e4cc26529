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

// What a search for a window tells: none, one, or nothing either way when the windows of
// our programs could not be listed (`why` says why).
enum class TSearch { None, Found, Unknown };

TSearch first_window(const char16_t* window_class, const char16_t* window_title, plat::os::TWindowEntry& entry,
                     TString& why) {
    std::vector<plat::os::TWindowEntry> found;
    if (const plat::os::TOsResult r =
            plat::os::find_windows(plat::os::to_utf8(window_class), plat::os::to_utf8(window_title), found);
        !r) {
        why = u"";
        append_shown(why, r.message);
        return TSearch::Unknown;
    }
    if (found.empty())
        return TSearch::None;
    entry = found.front();
    return TSearch::Found;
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
TSearch lasting_window(const char16_t* window_class, const char16_t* window_title, plat::os::TWindowEntry& entry,
                       TString& why) {
    for (int round = 0; round < 5; ++round) {
        if (const TSearch found = first_window(window_class, window_title, entry, why); found != TSearch::Found)
            return found;
        if (title_has_quenor(entry) && !counts_whatever_its_title(entry))
            return TSearch::None;
        if (round < 4)
            nwdelay(prog_running_wait_mS);
    }
    return TSearch::Found;
}

// A lasting window of the class, unless the development environment runs it (then none).
TSearch running_window(const char16_t* window_class, plat::os::TWindowEntry& entry, TString& why) {
    switch (first_window(window_class, IDE_TITLE, entry, why)) {
    case TSearch::Found: return TSearch::None;
    case TSearch::Unknown: return TSearch::Unknown;
    case TSearch::None: break;
    }
    return lasting_window(window_class, u"", entry, why);
}

// Whether another program of ours runs could not be told. Taken for "none", it would let a
// second copy work beside the first on the same files, or the installer replace them under
// the program: the caller does not go on, and the user reads why.
TString unknown_text(const TString& why) {
    TString text(u"Cannot tell whether another copy of the program, or its installer, is running:\n   ");
    text << why << u"\n\nIt does not go on while it cannot tell.";
    return text;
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
    TString why;
    return first_window(window_class, IDE_TITLE, entry, why) == TSearch::Found;
}

void nwdelay(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
    }
}

bool is_prog_running(const char16_t* window_class, const char16_t* message, const char16_t* title) {
    plat::os::TWindowEntry entry;
    TString why;
    const TSearch found = running_window(window_class, entry, why);
    if (found == TSearch::Unknown) {
        msg_box(unknown_text(why).Str_ptr(), title, mb::OK | mb::ICONSTOP);
        return true;
    }
    if (found == TSearch::None)
        return false;
    // The message as it stands: a window's handle means nothing to the user.
    msg_box(message ? message : u"", title, mb::OK);
    bring_to_front(entry);
    return true;
}

short ask_to_close_program(const char16_t* window_class, const char16_t* message, const char16_t* title) {
    plat::os::TWindowEntry entry;
    TString why;
    const TSearch found = running_window(window_class, entry, why);
    if (found == TSearch::Unknown)
        return msg_box(unknown_text(why).Str_ptr(), title, mb::RETRYCANCEL | mb::ICONSTOP) == mb::IDRETRY
                   ? mb::IDRETRY
                   : mb::IDCANCEL;
    if (found == TSearch::None)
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
    TString why;
    switch (lasting_window(by_class ? window_class : u"", by_class ? u"" : window_title, entry, why)) {
    case TSearch::None: return false;
    case TSearch::Unknown:
        msg_box(unknown_text(why).Str_ptr(), u"Problem:", mb::OK | mb::ICONSTOP);
        found = nullptr;
        return true;
    case TSearch::Found: break;
    }
    found = plat::os::window_handle_of(entry);
    return true;
}

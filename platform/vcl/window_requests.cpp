// Requests between processes of this user, in the loop: the listening socket of the window
// registry is watched by every loop of the toolkit (the main loop, modal runs, timed waits
// and message passes), each request is dispatched to its window, and the window's result
// goes back to the waiting sender.

#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/os/window_registry.h"
#include "platform/vcl/event_call.h"
#include "platform/vcl/tcontrol.h"
#include "platform/vcl/text_convert.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/window_messages.h"

namespace {

QPointer<QSocketNotifier> notifieR;
int request_deptH = 0;
std::vector<std::function<void()>> after_requesT;

void post_to_loop(std::function<void()> job) {
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [job = std::move(job)] { guarded(job); });
}

struct TRequestScope {
    TRequestScope() { ++request_deptH; }
    ~TRequestScope() { --request_deptH; }
};

std::optional<int64_t> dispatch_request(const plat::os::TWindowMessage& request) {
    const HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.target));
    TWinControl* control = find_handle(target);
    if (!control)
        return std::nullopt;
    TRequestScope scope;
    if (request.name == plat::os::ACTIVATE_WINDOW_MESSAGE) {
        const HWND front = last_active_popup(target);
        hand_activation_token(plat::os::activation_token_of(request));
        const bool raised = bring_window_to_top(front);
        if (raised && set_foreground_window(front))
            return 1;
        // 2: the window's own program tells the user what is wanted, which it alone knows.
        auto* form = dynamic_cast<TForm*>(control);
        return form && form->ToldNotForward(front) ? 2 : 0;
    }
    // A name this process never registered has no handler here.
    const unsigned id = registered_window_message(from_utf8(request.name));
    if (id == 0)
        return 0;
    TMessage message{id, static_cast<std::uintptr_t>(request.wparam), static_cast<std::intptr_t>(request.lparam), 0};
    guarded([control, &message] { control->Dispatch(message); });
    return static_cast<int64_t>(message.Result);
}

void take_requests() {
    const QPointer<QSocketNotifier> notifier = notifieR;
    // A request is not taken inside another's handling: the next waits in the backlog.
    if (notifier)
        notifier->setEnabled(false);
    (void)plat::os::receive_window_messages(dispatch_request, 0);
    if (notifier && notifier == notifieR)
        notifier->setEnabled(true);
    // Every sender has its answer now; what the handlers put off runs from the loop.
    std::vector<std::function<void()>> jobs;
    jobs.swap(after_requesT);
    for (auto& job : jobs)
        post_to_loop(std::move(job));
}

void watch_socket(int fd) {
    // The socket is closed right after this: the notifier lets go of it now.
    if (notifieR) {
        notifieR->setEnabled(false);
        notifieR->deleteLater();
    }
    notifieR = nullptr;
    if (fd < 0 || !QCoreApplication::instance())
        return;
    notifieR = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifieR.data(), &QSocketNotifier::activated, QCoreApplication::instance(),
                     [] { take_requests(); });
}

} // namespace

void watch_window_requests() { plat::os::set_window_socket_watcher(watch_socket); }

bool in_window_request() { return request_deptH > 0; }

void after_window_request(std::function<void()> job) {
    if (request_deptH > 0)
        after_requesT.push_back(std::move(job));
    else
        post_to_loop(std::move(job));
}

bool send_message_timeout(HWND window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                          std::intptr_t& result, int timeout_ms) {
    result = 0;
    pid_t pid = 0;
    uint32_t id = 0;
    if (!plat::os::window_entry_of(window, pid, id)) {
        plat::os::set_last_error(plat::os::ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (pid == ::getpid()) {
        if (!find_handle(window)) {
            plat::os::set_last_error(plat::os::ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        result = send_message(window, message, wparam, lparam);
        plat::os::set_last_error(plat::os::ERROR_SUCCESS);
        return true;
    }
    const String name = window_message_name(message);
    if (name.empty()) {
        plat::os::set_last_error(plat::os::ERROR_INVALID_PARAMETER);
        return false;
    }
    plat::os::TWindowMessage request;
    request.name = to_utf8(name);
    request.wparam = wparam;
    request.lparam = lparam;
    int64_t answer = 0;
    if (!plat::os::send_window_message(window, request, answer, timeout_ms))
        return false;
    result = static_cast<std::intptr_t>(answer);
    return true;
}

#pragma once

// Calls an event handler on behalf of the toolkit. A failure inside a handler never
// travels back into the toolkit: the application shows it (or hands it to its
// OnException) and the event loop goes on.

#include <exception>
#include <utility>

#include "platform/vcl/tobject.h"

void report_handler_exception(const String& message);
String exception_text(const std::exception& e);

template <typename Event, typename... Args> void fire(const Event& event, Args&&... args) {
    if (!event)
        return;
    try {
        event(std::forward<Args>(args)...);
    } catch (const Exception& e) {
        report_handler_exception(e.Message);
    } catch (const std::exception& e) {
        report_handler_exception(exception_text(e));
    }
}

// Runs any piece of the system's code (a virtual handler, a dispatcher) the same way.
template <typename Body> void guarded(Body&& body) {
    try {
        body();
    } catch (const Exception& e) {
        report_handler_exception(e.Message);
    } catch (const std::exception& e) {
        report_handler_exception(exception_text(e));
    }
}

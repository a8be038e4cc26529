/*
 * Keeps a two-way table of message names and ids, and delivers messages to controls found by
 * handle. Registering fills both maps together, so lookups by name and by id agree. Sending
 * dispatches within the call; posting queues a zero timer that offers the message to the
 * application's hook before the control.
 */
#include "platform/vcl/window_messages.h"

#include <map>

#include <QCoreApplication>
#include <QTimer>

#include "platform/vcl/event_call.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tcontrol.h"

namespace {
std::map<String, unsigned>& by_name() {
    static std::map<String, unsigned> table;
    return table;
}
std::map<unsigned, String>& by_id() {
    static std::map<unsigned, String> table;
    return table;
}
} // namespace

unsigned register_window_message(const String& name) {
    if (name.empty())
        return 0;
    auto it = by_name().find(name);
    if (it != by_name().end())
        return it->second;
    // Taken from the table's size before the insert: the first name gets 0xC000, the second
    // 0xC001. Entries are never removed, so no id repeats.
    const unsigned id = 0xC000 + static_cast<unsigned>(by_name().size());
    by_name()[name] = id;
    by_id()[id] = name;
    return id;
}

unsigned registered_window_message(const String& name) {
    auto it = by_name().find(name);
    return it == by_name().end() ? 0 : it->second;
}

String window_message_name(unsigned id) {
    auto it = by_id().find(id);
    return it == by_id().end() ? String() : it->second;
}

bool post_message(HWND window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
    TWinControl* target = find_handle(window);
    if (!target || !QCoreApplication::instance())
        return false;
    QTimer::singleShot(0, QCoreApplication::instance(), [window, message, wparam, lparam] {
        // The handle is looked up again: the window may have gone since the post.
        TWinControl* c = find_handle(window);
        if (!c)
            return;
        tagMSG m{window, message, wparam, lparam};
        if (Application && Application->PassMessage(m))
            return;
        // The hook may have destroyed the window, so the earlier pointer can't be reused.
        c = find_handle(window);
        if (!c)
            return;
        // Built from the posted values, so changes the hook makes to its copy don't reach the
        // control.
        TMessage msg{message, wparam, lparam, 0};
        guarded([c, &msg] { c->Dispatch(msg); });
    });
    return true;
}

std::intptr_t send_message(HWND window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
    TWinControl* c = find_handle(window);
    if (!c)
        return 0;
    // Result starts at 0, the answer when the dispatch sets none.
    TMessage msg{message, wparam, lparam, 0};
    guarded([c, &msg] { c->Dispatch(msg); });
    return msg.Result;
}

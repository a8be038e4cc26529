// A base form answers another process of ours that looks for a control by its name (its
// handle back) or reads a control's text, block by block. A box a request calls for waits
// until the sender has its answer: a waiting sender never holds a box open.

#include <algorithm>
#include <cstring>

#include "forms/automation/text_blocks.h"
#include "forms/base/base_form.h"
#include "forms/controls/control_values.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/text/text_compare.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/window_messages.h"

namespace {

constexpr std::intptr_t INCOMPLETE = -5;
constexpr std::intptr_t REFUSED = -2;

// The box follows the answer of the request being handled, and only while the form lives.
void info_after_request(TBaseForm* form, const char16_t* text) {
    // The form may be destroyed before the box's turn comes, so its serial is taken now and
    // checked along with the pointer then. The text is held as a bare pointer, so it must outlive
    // the request, as the literals passed here do.
    after_window_request([form, serial = form->Serial(), text] {
        if (object_alive(form, serial))
            info_box(text, form);
    });
}

bool names_match(const std::string& name, const TControl* control) {
    return !name.empty() && match(name.c_str(), control->Name().c_str(), 0) == match_code::equal;
}

// Searches depth first in control order and returns the first match, testing a group box's own
// name before its contents. Unlike the search behind ControlRect, it enters group boxes only, so a
// control inside another kind of container is not found.
TControl* find_in(const std::string& name, TWinControl* container) {
    if (!container || name.empty())
        return nullptr;
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* child = container->Controls(i);
        if (names_match(name, child))
            return child;
        if (is_class(child, u"TGroupBox"))
            if (TControl* inside = find_in(name, static_cast<TWinControl*>(child)))
                return inside;
    }
    return nullptr;
}

} // namespace

// The request numbers are variables, and ZV_CONTROL_RECT starts at 0; the test for a nonzero
// message keeps message 0 from being taken for a request whose number is not set yet.
void TBaseForm::Dispatch(TMessage& message) {
    if (message.Msg != 0 && message.Msg == RG_FIND_HANDLE)
        FindHandle(message);
    else if (message.Msg != 0 && message.Msg == RG_WTEXT_ASK)
        WTextAsk(message);
    else if (message.Msg != 0 && message.Msg == ZV_CONTROL_RECT)
        ControlRect(message);
    else
        TForm::Dispatch(message);
}

// Gathers a name over several calls and returns true once it is complete. A block that comes after
// a complete name starts the next one: byte 0 is its length and up to 7 characters follow, while
// later blocks carry 8. A name of 10 bytes thus takes 7 from the first block and 3 from the
// second. The requests share this state, so one name must be finished before another begins.
bool TBaseForm::BlockReceived(std::intptr_t lparam) {
    const auto value = static_cast<std::uint64_t>(lparam);
    auto byte = [value](int i) { return static_cast<unsigned char>(value >> (8 * i)); };
    int pos = 0;
    if (block_received >= block_length) {
        const int n = byte(0);
        // The buffer only grows, to 255 bytes at most, and its old bytes need no copying because a
        // new name fills it from the start.
        if (n > block_capacity) {
            block_buffer = std::make_unique<unsigned char[]>(static_cast<size_t>(n));
            block_capacity = n;
        }
        block_length = n;
        block_received = 0;
        pos = 1;
    }
    for (; pos <= 7 && block_received < block_length; ++pos)
        block_buffer[static_cast<size_t>(block_received++)] = byte(pos);
    return block_received >= block_length;
}

std::string TBaseForm::ReceivedName() const {
    if (!block_buffer)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(block_buffer.get());
    // The count sent may include a closing NUL, so the name ends at the first NUL or at the bytes
    // received, whichever comes first.
    const int n = std::min(block_received, block_length);
    return std::string(bytes, ::strnlen(bytes, static_cast<size_t>(n)));
}

TControl* TBaseForm::FindControl(const char* name, TWinControl* container) {
    return find_in(name ? std::string(name) : std::string(), container);
}

void TBaseForm::FindHandle(TMessage& message) {
    if (!BlockReceived(message.LParam)) {
        message.Result = INCOMPLETE;
        return;
    }
    const TControl* control = FindControl(ReceivedName().c_str(), this);
    if (!control)
        message.Result = 1;
    else if (!control->Handle())
        message.Result = -1;
    else
        message.Result = reinterpret_cast<std::intptr_t>(control->Handle());
}

// Works in two phases: requests with WParam 0xFFFFFFFF bring the name and load the control's text,
// then each one with 0xFFFFFFFE takes the next 8 bytes of it.
void TBaseForm::WTextAsk(TMessage& message) {
    const auto wparam = static_cast<std::uint64_t>(message.WParam);
    if (wparam == 0xFFFFFFFFull) {
        if (!BlockReceived(message.LParam)) {
            message.Result = INCOMPLETE;
            return;
        }
        message.Result = REFUSED;
        // sent_text and send_index serve one text at a time, so a new name is refused until the
        // previous text has been fetched to its end.
        if (text_pending(sent_text, send_index)) {
            info_after_request(this, u"Previous control text not sent");
            return;
        }
        TControl* control = FindControl(ReceivedName().c_str(), this);
        if (!control) {
            info_after_request(this, u"Can't find control");
            return;
        }
        // A masked edit keeps its secret.
        const auto* edit = dynamic_cast<const TEdit*>(control);
        // Clearing first leaves a masked edit with an empty text, which is still handed out as one
        // block: count 1 and the closing NUL.
        sent_text = u"";
        if (!edit || edit->PasswordChar() == u'\0')
            get_string_item(sent_text, control, true);
        send_index = 0;
        message.Result = 1;
        return;
    }
    if ((wparam & 0xFFFFFFFFull) == 0xFFFFFFFEull) {
        if (!text_pending(sent_text, send_index)) {
            message.Result = REFUSED;
            info_after_request(this, u"Control's name not received or text already sent");
            return;
        }
        message.Result = static_cast<std::intptr_t>(next_text_block(sent_text, send_index));
        return;
    }
    message.Result = REFUSED;
    // The message is gone when the box appears, so the value is copied; as a signed number,
    // 0xFFFFFFFD shows as -3.
    const int low = static_cast<int>(static_cast<std::uint32_t>(wparam));
    after_window_request([low] { debug_msg(u"Invalid WPARAM=%d in RG_WTEXT_ASK", low, 0, 1); });
}

void TBaseForm::ShowBlock() {
    TString text(u"BlockSize=");
    text << block_capacity << u" MsgSize=" << block_length << u" Bytes=" << block_received << u"\nMsgBlock=";
    for (int i = 0; block_buffer && i < std::min(block_received, block_capacity); ++i)
        text << static_cast<char16_t>(block_buffer[static_cast<size_t>(i)]);
    info_box(text.Str_ptr(), this);
}

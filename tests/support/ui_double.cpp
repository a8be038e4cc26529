/*
 * Implements the scripted user interface and its installation. Both kinds of box are recorded
 * first, then shown to on_box, and only then answered from the one queue they share, so a callback
 * finds its box in `boxes` and can still queue the answer to it.
 */
#include "tests/support/ui_double.h"

#include <algorithm>

namespace {
std::u16string text_of(const char16_t* s) { return s ? s : u""; }
} // namespace

short TUiDouble::message_box(HWND owner, const char16_t* text, const char16_t* title, unsigned type) {
    TShownBox box;
    box.text = text_of(text);
    box.title = text_of(title);
    box.type = type;
    box.owner = owner;
    boxes.push_back(box);
    if (on_box)
        on_box(box);
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return static_cast<short>(answer);
    }
    // Only the low four bits choose the default answer: a type of 0x24 is compared as 4.
    const unsigned buttons = type & 0x0F;
    return (buttons == mb::YESNO || buttons == mb::YESNOCANCEL) ? mb::IDYES : mb::IDOK;
}

int TUiDouble::form_msg_box(TBaseForm*, HWND corner, const char16_t* text, const char16_t* title,
                            const char16_t* button1, const char16_t* button2, const char16_t* button3, TBoxAlign, int,
                            bool beep_on_show) {
    TShownBox box;
    box.text = text_of(text);
    box.title = text_of(title);
    box.own_form = true;
    box.buttons[0] = text_of(button1);
    box.buttons[1] = text_of(button2);
    box.buttons[2] = text_of(button3);
    box.owner = corner;
    boxes.push_back(box);
    if (on_box)
        on_box(box);
    if (beep_on_show)
        beeps.push_back(16);
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Without a queued answer the result is 3, whatever buttons or default button were passed.
    return 3;
}

std::vector<std::u16string> TUiDouble::texts() const {
    std::vector<std::u16string> all;
    for (const auto& box : boxes)
        all.push_back(box.text);
    return all;
}

bool TUiDouble::any_text_contains(const std::u16string& part) const {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const TShownBox& box) { return box.text.find(part) != std::u16string::npos; });
}

TScopedUiDouble::TScopedUiDouble() {
    auto fresh = std::make_unique<TUiDouble>();
    // Taken before the move, which leaves `fresh` null; the installed service owns the double from
    // then on.
    double_ = fresh.get();
    previous_ = set_ui_service(std::move(fresh));
}

// Nested doubles must end in reverse order, since each puts back the service it replaced.
TScopedUiDouble::~TScopedUiDouble() { set_ui_service(std::move(previous_)); }

/*
 * Keeps the progress window of a long settle up to date. While it lives, an object with enough
 * entries is reachable through one file-wide pointer, so code deep in the settle can count an
 * entry without being handed the object. Its destructor clears that pointer and closes the window.
 */
#include "crypto/workfile/settle_progress.h"

#include <algorithm>
#include <string>

#include "foundation/text/tstring.h"
#include "foundation/ui/ui_service.h"

namespace {

// The settle that runs now: the sweep settles one merge at a time, on one thread.
TSettleProgress* runninG = nullptr;

constexpr std::chrono::milliseconds SHOWN_EVERY{100};

void append_count(TString& text, size_t n) {
    const std::string digits = std::to_string(n);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one at i = 1
        // and i = 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text << u",";
        text << static_cast<char16_t>(digits[i]);
    }
}

} // namespace

TSettleProgress::TSettleProgress(size_t entries) : shown_(entries >= SETTLE_SHOWN_FROM), entries_(entries) {
    if (!shown_)
        return;
    runninG = this;
    show();
}

TSettleProgress::~TSettleProgress() {
    if (!shown_)
        return;
    runninG = nullptr;
    ui().progress_end();
}

void TSettleProgress::erasing() {
    erasing_ = true;
    done_ = 0;
    if (shown_)
        show();
}

void TSettleProgress::step() {
    ++done_;
    if (shown_ && std::chrono::steady_clock::now() - last_ >= SHOWN_EVERY)
        show();
}

void TSettleProgress::show() {
    TString text(erasing_ ? u"Erasing what a cut-off decrypt had unpacked:\n"
                          : u"Putting back what a cut-off decrypt replaced:\n");
    // More steps than entries announced are shown as the full number, never beyond it.
    append_count(text, std::min(done_, entries_));
    text << u" of ";
    append_count(text, entries_);
    text << u" files";
    ui().progress_msg(text.Str_ptr(), 0, true);
    last_ = std::chrono::steady_clock::now();
}

void settle_progress_step() {
    if (runninG)
        runninG->step();
}

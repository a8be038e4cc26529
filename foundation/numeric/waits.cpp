/*
 * Sleeps the calling thread for positive times; the two prompts ignore their arguments and return
 * ESCAPE.
 */
#include "foundation/numeric/waits.h"

#include <chrono>
#include <thread>

namespace {
constexpr int ESCAPE = 27;
}

void delay(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int get_char(int, char16_t) { return ESCAPE; }

int get_yn(const char16_t*) { return ESCAPE; }

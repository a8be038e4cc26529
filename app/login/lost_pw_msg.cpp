/*
 * Joins the numbered message and any advice into one text first, so the user meets a single box.
 */
#include "app/login/lost_pw_msg.h"

#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"

namespace {
constexpr short KEEP_KEYS_MSG = 346;
constexpr short PRIVATE_KEY_MSG = 350;
} // namespace

void lost_pw_msg(short number) {
    TString text(emsG[number]);
    if (number != PRIVATE_KEY_MSG)
        text << emsG[KEEP_KEYS_MSG];
    info_box(text.Str_ptr(), nullptr);
}

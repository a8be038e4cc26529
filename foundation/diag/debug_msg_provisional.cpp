// Provisional reports until the diagnostic log lands: every report goes to the UI service's
// plain message box, so tests can see it.
#include "foundation/diag/debug_msg.h"

#include "foundation/text/format_text.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/ui_service.h"

// Defines the same functions as debug_msg.cpp, so a program can link only one of the two. Nothing
// is logged here and probleM is not raised. The box is shown in mode 0 too, but then the result is
// true whatever the answer.
bool problem(const char16_t* text, unsigned mode) {
    return ui().message_box(nullptr, text, u"Debug:", mode) == mb::IDOK || mode == 0;
}
bool debug_msg(const char16_t* text, unsigned mode) { return problem(text, mode); }
// The message table is not read here, so the box gets an empty text.
void debug_msg(short, unsigned mode) { problem(u"", mode); }
bool debug_msg(const char16_t* format, const char16_t* s, unsigned mode) {
    TString text;
    return problem(format_text(text, format, s).Str_ptr(), mode);
}
bool debug_msg(const char16_t* format, int a, int b, unsigned mode) {
    TString text;
    return problem(format_text(text, format, a, b).Str_ptr(), mode);
}
// Neither the number nor the two values reach the box.
bool debug_msg(short, int, int, unsigned mode) { return problem(u"", mode); }
bool debug_msg(const char16_t* format, double a, double b, unsigned mode) {
    TString text;
    return problem(format_text(text, format, a, b).Str_ptr(), mode);
}
bool debug_msg(const char16_t* format, unsigned long a, unsigned long b, unsigned mode) {
    TString text;
    return problem(format_text(text, format, a, b).Str_ptr(), mode);
}

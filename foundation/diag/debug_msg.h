#pragma once

// Reports of internal inconsistencies: each is appended to the diagnostic log and shown in
// a "Debug:" dialog that lets the user carry on (true) or end the program (false).
// With mode 1 the dialog has a Cancel button beside OK. Cancel posts the quit message and
// makes the report return false, so the caller can abandon its work.

// Raised by each report and lowered only by callers: one that lowers it before a task and
// reads it after knows whether the task ran into a problem.
extern bool probleM;

bool problem(const char16_t* text, unsigned mode);
bool debug_msg(const char16_t* text, unsigned mode);
void debug_msg(short id, unsigned mode);
bool debug_msg(const char16_t* format, const char16_t* s, unsigned mode);
bool debug_msg(const char16_t* format, int a, int b, unsigned mode);
bool debug_msg(short id, int a, int b, unsigned mode);
bool debug_msg(const char16_t* format, double a, double b, unsigned mode);
bool debug_msg(const char16_t* format, unsigned long a, unsigned long b, unsigned mode);

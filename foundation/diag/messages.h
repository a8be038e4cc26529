#pragma once

// How the system speaks to the user: plain message boxes, boxes shown only in test mode,
// the nested hourglass cursor that boxes lift while they are up, trace markers and the
// rate-limited beep. Everything goes through the UI service; nothing here owns a window.

#include <cstdint>

#include "foundation/ui/ui_service.h"
#include "platform/os/window_handle.h"

class TString;
class TForm;
class TBaseForm;
template <class T> class TListN;

// The main form and its window, null until the main window is first shown. While null,
// problem reports use the plain message box and test boxes have no owner.
extern TBaseForm* main_forM;
extern HWND main_wiN;

// Nesting depth of the hourglass and the cursor it replaced.
extern int num_callS;
extern short prev_cursoR;

// Tracing: off unless a developer sets it; the last marker shown.
extern bool enable_tracE;
extern TString current_tracE;

// The developer switch for test boxes; off in an ordinary run.
bool test_mode();
void set_test_mode(bool on);

void show_hourglass();
void remove_hourglass();
// While the hourglass is up: show the saved cursor for a message / put the hourglass back.
void cursor_msgbox();
void restore_hourglass();

// A modal plain message box of the given type; returns mb::IDOK and the like. The owner is
// the given window when visible, else the focused window's parent when visible, else none;
// the focus goes back where it was.
short msg_box(HWND owner, const char16_t* text, const char16_t* title, unsigned type);
short msg_box(const char16_t* text, const char16_t* title, unsigned type);
// "Info:" with the information icon, owned by the form when it is enabled and visible.
short info_box(const char16_t* text, TForm* form);
short info_box(short id, TForm* form);
// A failure told as one, titled by what failed ("Decrypt Error:") with the stop icon, owned as
// an "Info:" box is.
short error_box(const char16_t* text, const char16_t* title, TForm* form);

// Shown in test mode only ("Testing:").
void test_box(const char16_t* text);
void test_box(char16_t c);
// Only while tracing: shows the text as the marker, or the next marker for an empty text.
void trace(const char16_t* text);

// The label, ':' and each byte as " xx"; on the clipboard always, in a test box in test mode.
void debug_hex(const char* label, const unsigned char* bytes, int n);
// The list's name, ':' and each element on its own indented line ("empty" for none).
void debugarray(TListN<TString>& list);

void beep(unsigned type);
// The same sound, at most once per 1,000 ms; right across the tick counter's wrap.
void beep1(unsigned type);
extern uint32_t beep_timE;

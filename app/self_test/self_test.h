#pragma once

// The main window's hidden cipher test: a click into the window's bottom-left corner
// encrypts a small test file of the working folder with a random secret key and then tries
// every key that differs from it in one character, reporting each try in the window's
// hidden label; a click into the bottom-right corner stops it. Should any such neighbour of
// the key open the file, the cipher is at fault, and the run ends there.

#include "platform/vcl/vcl_types.h" // the mouse handler's types

class TForm;

// Set while the test runs; the main window's idle watchers then do nothing, and a click
// into the bottom-right corner clears it to stop the test.
extern bool running_tesT;

// The test file and the names the test uses beside it in the working folder.
inline constexpr const char16_t* SELF_TEST_FILE = u"File-Small.txt";
inline constexpr const char16_t* SELF_TEST_ZVE = u"File-Small_txt.zve";
inline constexpr const char16_t* SELF_TEST_BACKUP = u"Backup.txt";

// Runs tries until running_tesT goes false or a try ends the test; the report stays in
// the window's label pResults, found by its name.
void run_corner_test(TForm& form);
// The main window's mouse handler, which its layout binds by name: a click into the
// bottom-left corner starts the test, one into the bottom-right corner stops it.
void FormMouseDown(TForm& form, TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

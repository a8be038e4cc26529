#pragma once

// The wait while a viewer runs: a nested event loop with the dialog and the main window
// disabled and the view/edit flag raised, which polls the viewer's process.

#include <cstdint>

#include "platform/os/process.h"

class TForm;

// limit_ms < 0: no limit. 'Y' the viewer ended (or the user confirmed the end of a handed-
// over document), 'T' the time ran out and the viewer's group was ended, 't' it would not end.
char wait_for_viewer(TForm* owner, plat::os::TProcess& viewer, int64_t limit_ms);

// The question shown when the viewer handed the file to a program already open.
inline constexpr const char16_t* HANDED_OVER_TEXT =
    u"The file was passed to a program that is already open.\nClose the document there, then click OK.";

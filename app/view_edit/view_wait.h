#pragma once

// The wait while a viewer runs: a nested event loop with the dialog and the main window
// disabled and the view/edit flag raised, which polls the viewer's process.

#include <cstdint>
#include <string>

#include "platform/vcl/vcl_types.h"

#include "platform/os/process.h"

class TForm;

// limit_ms < 0: no limit. 'Y' the viewer ended (or the user confirmed the end of a document
// that another program still held open), 'T' the time ran out and the viewer's group was
// ended, 't' it would not end. copy is the file the viewer was started for.
char wait_for_viewer(TForm* owner, plat::os::TProcess& viewer, const std::string& copy, int64_t limit_ms);

// The question shown when the started viewer has ended but another program still holds the
// copy open: it names that program, so the user knows where to close the document.
String still_open_text(const std::string& program, int pid);

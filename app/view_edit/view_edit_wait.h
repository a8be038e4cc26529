#pragma once

// Set for the whole wait of a view or edit, while a decrypted copy is open in another
// program. The wait runs a nested event loop, so timers, paints and requests of other
// processes go on meanwhile: whatever would close the program, start other work or end open
// modal runs tests this flag first and leaves the wait alone.
extern bool view_edit_waitinG;

// Raises the flag for its lifetime (nested uses keep it raised until the outermost ends).
class TViewEditWaitFlag {
public:
    TViewEditWaitFlag() : previous_(view_edit_waitinG) { view_edit_waitinG = true; }
    ~TViewEditWaitFlag() { view_edit_waitinG = previous_; }
    TViewEditWaitFlag(const TViewEditWaitFlag&) = delete;
    TViewEditWaitFlag& operator=(const TViewEditWaitFlag&) = delete;

private:
    bool previous_;
};

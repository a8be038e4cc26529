#pragma once

// View and edit of an encrypted file. The decrypt dialog decrypts the file into a new work
// folder; view_edit_file gives the plain copy a random name, records the run in the settings
// (so that a crash is finished at the next start), opens the copy in its usual application
// and waits while that runs; re_encrypt then encrypts an edited copy over the encrypted file,
// or erases an unchanged one, and removes the work folder.

#include <cstdint>

class TString;
class TForm;

// Milliseconds per minute of the wait settings; tests shorten it.
extern int view_minute_mS;

// The copy's modification time in nanoseconds (an edit saved within the second of the
// decryption still counts as a change), cut to the settings field's 15 digits: that wraps
// every 11.5 days, so an edit changes it unless it came exactly a multiple of that later,
// to the nanosecond. 0 when the copy cannot be found.
long long view_copy_time(const TString& copy);

// The wait of one run from FILE_idle and IDLE_time in milliseconds; -1 without limit.
int64_t view_wait_ms();

// One view or edit of the copy at copy_path (decrypted from encrypted_path, whose stored
// original path the decryption put into ORIGINAL_path). type is 'S' or 'A'; key is the
// secret key enciphered under the master password, or the public-key file's name. owner is
// the dialog, disabled with the main window during the wait. The result: 'Y' the viewer
// ended, 'T' the time ran out and the viewer was ended, 't' ending it failed, 'O' the copy
// could not be opened. The run is finished (re_encrypt(false)) in every case.
char view_edit_file(TForm* owner, const TString& encrypted_path, TString& copy_path, char type, const TString& key);

// Finishes the view or edit the settings hold as pending, if any. after_crash: called at
// start, for a run that an earlier run of the program could not finish; only then is the
// report shown.
void re_encrypt(bool after_crash);

#pragma once

// The questions before a decrypted file or folder goes where something of that name is. Both
// have No as their default: Enter alone never gives away what is there.

class TString;

// "Already Exists:" about the target of an unpacking: true on yes. For a folder the question
// also says what yes does: only the namesakes of what the encrypted folder holds are replaced,
// and everything else in the folder is kept.
bool agree_to_unpack_over(const TString& target, bool is_file);

// "File Exists:" about a decrypted file's output that is there: true on yes.
bool agree_to_replace_decrypted(const TString& path);

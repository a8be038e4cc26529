#pragma once

// The name a container's content gives its output comes from inside the container, so a
// file sent under one name can hold another: "holiday_jpg.zve" may hold ".bash_login",
// which a login shell runs. Before anything is written the user sees a name that differs
// from the container's own, and is asked first when that name starts with a dot (hidden,
// and read by programs as settings), came with a folder part, or names a file or folder
// already there.

#include "platform/os/folder_handle.h"

class TString;

struct TStoredNameCheck {
    TString* notice = nullptr;      // receives the renamed notice that is shown before the writing
    const TString* given = nullptr; // the whole name as the container gave it, when it had a folder part
    bool asked_existing = false;    // the user agreed to replace what is there
    plat::os::TEntryId existing{};  // the entry that was there when the user agreed
    bool asked = false;             // a question was shown (and answered Yes)
};

// The last part of a name a container gives (a stored path, or a deciphered old-style
// name), in name; folder_part tells that something stood in front of it. False when no
// file can have that name ("", ".", "..", or a name holding a zero).
bool output_name(const TString& given, TString& name, bool& folder_part);

// What about an output name calls for a question before anything is written.
struct TNameConcerns {
    bool hidden = false;      // it starts with a dot
    bool folder_part = false; // the container gave it with a folder in front
    bool existing = false;    // something of that name is already there
    bool any() const { return hidden || folder_part || existing; }
};
TNameConcerns name_concerns(const TString& name, bool folder_part, bool there);

// True when the decryption may go on; false when the user said No. out is the output path,
// name its last part; enc_path the container. Without a random name the container's own
// name with its suffix restored is compared with name; a random name always differs. A dot
// name or a folder part is always asked about; a name already there is asked about here
// when it differs from the container's own (the same name gets the caller's replace
// question).
bool check_stored_name(const TString& stored_name, const TString& name, const TString& out, const TString& enc_path,
                       bool random_name, bool folder, bool notice_wanted, TStoredNameCheck& check);

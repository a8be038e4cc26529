#pragma once

// The name a container's content gives its output comes from inside the container, so a
// file sent under one name can hold another: "holiday_jpg.zve" may hold ".bash_login",
// which a login shell runs. Before anything is written the user sees a name that differs
// from the container's own, and is asked first when that name starts with a dot (hidden,
// and read by programs as settings) or names a file or folder already there.

class TString;

struct TStoredNameCheck {
    TString* notice = nullptr;   // receives the renamed notice that is shown before the writing
    bool asked_existing = false; // the user agreed to replace what is there
    bool asked = false;          // a question was shown (and answered Yes)
};

// True when the decryption may go on; false when the user said No. out is the output path,
// name its last part; enc_path the container. Without a random name the container's own
// name with its suffix restored is compared with name; a random name always differs.
bool check_stored_name(const TString& stored_name, const TString& name, const TString& out, const TString& enc_path,
                       bool random_name, bool folder, bool notice_wanted, TStoredNameCheck& check);

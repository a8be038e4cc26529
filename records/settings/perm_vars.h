#pragma once

// TPermVarsBase: the base of each program's settings record. The settings are the one
// record of a record file named after the program; the derived class binds its variables
// to that record's fields, and this class finds and opens the file, checks that it holds
// exactly the expected fields and version, reads the record and writes it back.
//
// Beside it: deriving the settings file's name from where the program lies, and telling
// whether it runs on data from another drive.

#include "foundation/text/tstring.h"
#include "records/physical_file.h"

// 0: the ordinary read from the working folder; 1: a read from the server folder.
using TLinkAction = int;

// The shared data folder of a server; it stays empty, so the local folder is used.
extern TString dummy_serveR;

class TPermVarsBase {
public:
    TPermVarsBase() = default;
    virtual ~TPermVarsBase() = default;
    TPermVarsBase(const TPermVarsBase&) = delete;
    TPermVarsBase& operator=(const TPermVarsBase&) = delete;

    // Binds the program's settings variables; true when every binding succeeded.
    virtual bool LinkVars(TLinkAction action);

    bool Read(const char16_t* program_path, TLinkAction action, bool strict_read);
    // 'Y' read and accepted, 'N' not opened or no record, 'E' a field or version problem.
    char ReadPerm(const char16_t* file_path, TLinkAction action);
    bool Save();
    bool ServerAvail(const char16_t* program_path);

    float VERSION_NUM = 0.0f;
    TPhysicalFile file;
    // The version text a strict read requires; null: no version check.
    const char* expected_version = nullptr;
    bool strict = false;
    TString* server_folder = &dummy_serveR;
};

// The settings-file path of a program: an extension-less program name gets ".phf"
// appended; otherwise the last three characters become "phf" (paths of five characters
// or more; shorter ones stay as they are).
void set_perm_name(TString& name, const char16_t* program_path);
// The bare name of the settings file, capitalised (one upper-case letter, then lower case),
// copied into a buffer of `capacity` characters counting the terminator; longer names are cut.
void setup_perm(char16_t* buffer, const char16_t* program_path, int capacity = 18);

bool is_client(const TString& settings_path, const TString& local_path);
bool is_client();
bool exe_on_floppy();
// Appends " Beta" to a version below 1.0.
bool is_beta(TString& version);

// Whether a settings file belongs in temporary space, where it is only read: the
// temporary folder ($TMPDIR, else /tmp) or anything below a folder named "temp".
bool in_temp_folder(const TString& path);

// The existing file that `path` names on a file system that ignores letter case: `path`
// itself when it exists, else the one entry of its folder whose name differs from it only
// in ASCII letter case. 'Y' found (the path is replaced), 'N' none, '2' two or more (the
// path is left alone and `both` names two of them), 'E' the folder could not be read, so that
// neither is known (`both` gets the system's reason, naming the folder).
char find_case_blind(TString& path, TString* both = nullptr);

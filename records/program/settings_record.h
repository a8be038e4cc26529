#pragma once

// The main program's settings record: one record of "Zelvane.phf" in the program folder,
// whose fields hold the variables of settings_vars.h. The store below (TPermVarsBase)
// finds, checks and reads the file; this class binds the variables, in the order of the
// record's field list.

#include "records/program/settings_vars.h"
#include "records/settings/perm_vars.h"

class Tzelvane_perM : public TPermVarsBase {
public:
    Tzelvane_perM();
    // Binds every settings variable to its field; stops at the first binding that fails.
    bool LinkVars(TLinkAction action) override;
};

extern Tzelvane_perM zelvane_perM;

// The settings version this build expects: "1.05" for the main program, "1.04" in the
// installer's build.
const char* PROG_version();

// Reads the settings record for the program exe_namE from the working folder, strictly
// (every field present, no extra field, the expected version); on success perm_namE
// (filE[0]) holds the settings file's name. The store reports every failure.
bool read_perm();
// Writes the settings variables back into the record. The library's save_perm() reaches
// it through the program hooks, which the program installs at start. Started from
// temporary space, where the settings are read-only, the first write of a run tells the user
// so; a write given ENDS, what its failure ends, tells it again with that line.
[[nodiscard]] bool save_zelvane_perm(const char16_t* ends = nullptr);
// For writes that must not make the next backup think the settings changed: closes the
// settings file, clears its archive mark and reads the settings again.
[[nodiscard]] bool no_perm_backup();
// perm_namE from a program path: its name part with the last three characters made
// "phf", first letter upper case, the rest lower case, cut to 17 characters.
void setup_perm(const char16_t* programPath);

// The stored form of a scrambled settings password, "(" + scrambled + ")", and back.
void encode_pw(TString& out, TString& plain);
void decode_pw(TString& out, TString& stored);

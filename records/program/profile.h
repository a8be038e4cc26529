#pragma once

// The user's profile: one record of "Profile.phf" in the program folder, open for the
// whole run. Only the name is used by the program; the contact and mail fields are read
// and written back as they are.

#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h" // profile_namE
#include "records/physical_file.h"

extern TString profile_emaiL;
extern TString profile_tel_nuM;
extern TString profile_smtp_serveR;
extern TString profile_useR;
extern TString profile_pW;
extern int profile_porT;
extern char profile_encrypT;

extern TPhysicalFile profilE;

// Opens the profile for the run and reads its record into the variables.
bool read_profile();
// Writes the variables back, keeping the record's old image for undo.
bool save_profile();
// Closes the profile and empties its variables (the end of a run).
void close_profile();

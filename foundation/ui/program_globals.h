#pragma once

// Globals that the programs set and the shared library reads. The settings variables are
// bound to their record fields by the program that owns them.

#include "foundation/diag/reseller.h" // reseller_NAME and the other seller texts
#include "foundation/text/tstring.h"

// Overwrite passes of the secure erase (settings field ERASE_PASSES); 0 until the settings
// are read, then 1..5.
extern int ERASE_passes;
// The master password the user logged in with.
extern TString master_pW;
// The master-password verifier (settings field EN_MASTER_PW).
extern TString EN_master_pw;
// The user's name from the profile; the prefix of key-file names.
extern TString profile_namE;
// The longest password accepted: 10 at first, 20 once the master-password login has run.
extern short PASSWORD_LEN;

// The day/month order setting for all-numeric typed dates lives with the date parser.
extern char* DATE_formatP;

// The installer runs on a Linux host: its form sets this from the host name ("LX").
extern bool is_linuX;

/*
 * Both reads report success without reading anything, and saving stores nothing.
 */
#include "app/main/records_seam.h"

bool read_perm() { return true; }
bool read_profile() { return true; }
void save_perm_record() {}
int fi_steP = 0;
TString fi_polY;

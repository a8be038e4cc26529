#pragma once

// The last part of a path a container names: its own file name, or the name stored inside
// it. Containers written on other systems store "C:\docs\report.pdf", so both '/' and '\'
// end a folder part, and a stored folder never decides where the output goes.

class TString;

// The part after the last '/' or '\'; a folder given with its trailing separator still
// gives the folder's name.
void last_part(TString& out, const TString& path);

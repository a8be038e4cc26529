#pragma once

// After a folder was encrypted, its original goes: but only what its archive holds. Links,
// FIFOs and the like were never packed and stay, and so do the folders that hold them; a file
// that is no longer the one packed (replaced or changed since) stays too. Each packed file goes
// through the secure erase, and a packed folder is removed once it is empty. A file that has
// a name outside the folder loses only its name here; its line says so.

class TString;

namespace plat::zip {
struct TPackReport;
}

// Erases what of folder the report says was packed; the result names, one line each, what
// stays below folder (empty: the folder is gone).
TString erase_packed(const TString& folder, const plat::zip::TPackReport& report);

// Parts what erase_packed (or the erase of a single file) told into the lines of names whose
// file kept its contents for another name, and the rest.
void split_contents_kept(const TString& lines, TString& kept, TString& rest);

// What packing folder would leave out, one line each with the reason; empty when everything
// in it can be packed.
TString left_out_of_packing(const TString& folder);

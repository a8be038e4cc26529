#pragma once

// The installer's shortcuts: "Data Zelvane" and "Uninstall Data Zelvane" as desktop entries
// in a menu group of their own (the applications folder and the install folder's name) and
// on the desktop; the earlier installation found through the first of them; the
// encrypted-file association made beside them; and their removal when uninstalling.
// These are the wizard's steps; the form passes in the fields they read and fill.

#include <functional>
#include <vector>

#include "foundation/text/tstring.h"

// The form's fields the shortcuts read and fill.
struct TShortcutFields {
    TString install_folder;   // without a trailing '/'; empty while none is known
    TString uninstaller_path; // where the copy put the uninstaller
    TString start_program;    // the first shortcut's target, the program to start
    TString start_folder;     // and its working folder
    // Set by the install-type step: a client works in the server's data folder, an install
    // below "Program Files" in the user's data folder (setup/wizard/install_type.h).
    TString server_data_folder;
    TString data_folder;
    // Set by CreateItems: the entries went onto the desktop as well. A user without a
    // desktop folder has them in the menu only.
    bool on_desktop = false;
};

// The desktop id under which the installer and the main program register the handler of
// encrypted files, so that each recognises the other's entry.
extern const char* const ZVE_HANDLER_ID;

// The desktop folder and the program group of the install folder: the group that holds
// its entries, else the first free one named after the folder ("Zelvane", "Zelvane-2", ...),
// so that no two installations share one ("Zelvane" while no folder is known). False, with
// the reason noted through show_error, when no home is known.
bool GetShortcutLocation(TString& desktop, TString& group, const TString& install_folder);
// Whether the desktop folder is there to take entries: an existing folder, not the home
// folder itself (which the user's folder settings name for a desktop they do without).
bool desktop_exists(const TString& desktop);
// Sets the install folder from an existing "Data Zelvane" entry: on the desktop, else in
// the group "Zelvane", else in the desktop's parent; without one, from any entry of the
// menu (its folder and those below) that starts an installed copy of the program. True when
// one was read.
bool FindItems(TString& install_folder);
// Makes the group and every shortcut in it and, when there is a desktop folder, on the
// desktop, and registers the installed program for encrypted files. `status` shows the
// progress text (the form's status line). True when every shortcut was saved.
bool CreateItems(TShortcutFields& fields, const std::function<void(const TString&)>& status);
// The entries under the install's own names that start the installation in the folder: in
// the menu (its folder and those below, wherever the user moved them) and on the desktop.
std::vector<TString> menu_entries_of(const TString& install_folder);
std::vector<TString> desktop_entries_of(const TString& install_folder);
// Removes every shortcut of this installation and the group when it is left empty. An entry
// that starts the program of another installation (which took the entries over) stays, and
// so does its group. A group entry that is missing or cannot be removed, or a group that
// cannot be removed, makes it false; a desktop entry does not count.
bool RemoveItems(const TString& install_folder);
// The other installations the menu starts (each folder once, by what it is): the folders of
// the programs that the install's own entries of other installations start.
std::vector<TString> other_installations(const TString& install_folder);
// The name of the install's entry `item` (an index into item_nameS) for the installation in
// the folder: with the folder ("Data Zelvane (~/Apps/Zel)") while the menu has another, so
// that the two can be told apart.
TString entry_name(int item, const TString& install_folder, bool another);
// Gives the install's entries of the installation in the folder their names as entry_name
// says; true when every one was saved.
bool rename_entries(const TString& install_folder, bool another);
// Makes the installation in the folder the one that opens encrypted files: their handler,
// type and icon.
bool take_zve_association(const TString& install_folder);
// Whether the handler of encrypted files starts the program of another installation than
// the one in `install_folder`: the opening of encrypted files, their type and icon are that
// installation's then.
bool zve_handler_elsewhere(const TString& install_folder);

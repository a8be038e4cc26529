#pragma once

// TSetupRun: what one run of the installer's wizard knows and has decided, from the folder
// page to the closing box. The wizard owns one and keeps it private; its steps are functions
// over a run (a test builds one of its own to call them), and the desktop entries and the
// uninstall take their folders from it.

#include <cstdint>

#include "foundation/lists/tlistn.h"
#include "foundation/lists/tlistr.h"
#include "foundation/text/tstring.h"

struct TSetupRun {
    // ---- where it goes
    TString install_folder;     // without a trailing '/'
    TString server_data_folder; // a client's data files on the server; empty: none
    TString data_folder;        // where the data files go instead of the install folder
    TString restore_folder;     // empty: no restore
    TString uninstaller_path;   // where the package's installer was installed
    TString host_name;          // "LX" here; "Mac" and the others only in tests
    TString settings_name;      // "Zelvane.phf"
    TString start_program;      // the first desktop entry's program
    TString start_folder;       // and its working folder
    bool on_desktop = false;    // the entries went onto the desktop too
    char install_drive = ' ';   // named in the disk prompts
    bool convert_flag = true;   // record files go through their conversion
    bool folder_created = false;
    bool folder_existed = false; // the install folder was there before this run

    // ---- the versions, checked once per install
    float package_version = 0;
    float installed_version = 0;
    bool version_checked = false;

    // ---- the copy lists of the current disk and where the copy stands in them
    int disk_number = 0; // 0 before the copy starts
    int file_index = 1;
    TListR<TString> FromPath{"FromPath"};
    TListN<int> FileParity{"FileParity"};
    TListN<int64_t> FileSize{"FileSize"};
    int first_manifest_index = 1;
    int platform_bits = 0; // 0 (no probe), 32 or 64
    int asked_disk = 0;    // the highest disk asked for so far

    // ---- progress and the outcome
    int64_t total_bytes = 0;
    int64_t bytes_done = 0;
    bool all_copied = true;
    bool cancel_flag = false;
    bool completed = false; // every file installed with its entries, or the whole uninstall done
};

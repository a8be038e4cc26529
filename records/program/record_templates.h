#pragma once

// The record files a new program folder starts with: the settings record, an empty
// profile (the first run asks for the user's name) and a history whose one entry is that
// of the sample key pair.

#include <span>

#include "records/program/record_layouts.h"

class TString;

// What a new installation starts with.
inline constexpr int DEFAULT_IDLE_TIME = 30; // minutes
inline constexpr int DEFAULT_FILE_IDLE = 10; // minutes, below the idle time
inline constexpr int DEFAULT_ERASE_PASSES = 3;

// Puts every settings variable back to its state at program load (0, false, empty).
void reset_settings_vars();

// Writes a settings file of the layout with one record holding the version and the
// start values; the settings variables hold those values afterwards. Fields the layout
// lacks are reported and left out.
bool write_settings_record(TString& path, std::span<const TFieldSpec> layout, const char* version);
// The profile with one empty record.
bool write_profile_record(TString& path);
// The history with the sample key pair's entry: ACTION "KA", PATH "Ntru", KEY "Ntru" (the
// pair's name, no secret) in the clear.
bool write_history_record(TString& path);

// Writes into the folder each of "Zelvane.phf", "Profile.phf" and "History.phf" that is not
// there yet (a file already there, in any letter case, is the user's and stays as it is).
// Each is written beside its place and moved in when complete. The count of files written,
// -1 on failure with the reason in error.
int write_record_templates(const TString& folder, TString& error);

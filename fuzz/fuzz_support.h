#pragma once

// What every fuzz target shares: a private folder to work in, so that the reports the
// decoders write (Debug.txt) and the files they make never land anywhere else, and the
// fixtures the keys come from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/tstring.h"

// Stops the run when an invariant of the target does not hold, naming it and where it is
// stated, so that libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : fuzz_failed(#condition, __FILE__, __LINE__))
[[noreturn]] void fuzz_failed(const char* what, const char* file, int line);

// The target's own folder (made 0700 at the first call, and the working folder from then on).
const std::string& fuzz_folder();
// Writes the input to a file of that name in the folder; returns the file's path.
std::string put_input(const std::string& name, const uint8_t* data, size_t size);
// Removes everything in the folder, so that no run sees the files of the one before.
void clear_fuzz_folder();
// A fixture of tests/data (e.g. "pubkey/mary_vkey.zve") copied into the folder under its
// own name; returns the copy's path.
std::string fixture_copy(const std::string& relative);
// The UTF-16 form of a path of ours (UTF-8).
TString wide_path(const std::string& path);
// Every state the decoders keep between calls back as a fresh start leaves it, in the target's
// own folder (entered at the first call) with no report log; keyings already dealt are kept.
void reset_for_run();
// The memory block as the program leaves it once it has opened the checked-in private-key
// container "pubkey/mary_vkey.zve" under its master password: the private key a public-key
// input's key block is then read with. The container is the same for every input, so it is
// opened by the program's own decrypt once and the block is put back before each input.
void put_private_key();
// Everything below the folder, as paths relative to it ("sub/file"), sorted; links are listed,
// never followed.
std::vector<std::string> tree_of(const std::string& folder);
// The bytes of a file (empty when it cannot be read).
std::string file_bytes(const std::string& path);

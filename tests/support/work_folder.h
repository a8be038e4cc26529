#pragma once

// Where every test works. The program keeps its settings read-only in temporary space, so
// a test that writes settings needs an ordinary folder, wherever the checkout and the build
// folder lie: $ZELVANE_TEST_ROOT when set, else ${XDG_CACHE_HOME:-$HOME/.cache}/zelvane-tests.
// Each test program works in a private folder of its own below that root and removes it when
// it ends. A root in temporary space stops the program at start with a message saying so.

#include <filesystem>
#include <string>

struct TWorkRootChoice {
    std::filesystem::path root; // absolute; empty when there is none
    std::string problem;        // why the root cannot be used, empty when it can
};

// The rule itself, from the three variables' values (null or empty for unset).
TWorkRootChoice choose_work_root(const char* test_root, const char* cache_home, const char* home);

// This program's private folder below the root, made on first use.
const std::filesystem::path& test_work_root();

// A new empty folder below test_work_root(), named `prefix` and a unique suffix. The caller
// removes it; whatever is left goes with the program's folder.
std::filesystem::path make_work_folder(const std::string& prefix);

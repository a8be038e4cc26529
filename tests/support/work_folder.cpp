#include "tests/support/work_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "foundation/files/temp_space.h"

namespace fs = std::filesystem;

namespace {

bool given(const char* value) { return value != nullptr && *value != '\0'; }

[[noreturn]] void stop(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
    std::fflush(stderr);
    std::_Exit(2);
}

// Symbolic links resolved as the program will see its working folder (getcwd resolves them).
fs::path resolved(const fs::path& folder) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(folder, ec);
    return ec ? folder.lexically_normal() : real;
}

// Chosen once, before any test changes HOME, TMPDIR or the cache variable.
const TWorkRootChoice& the_root() {
    static const TWorkRootChoice choice =
        choose_work_root(std::getenv("ZELVANE_TEST_ROOT"), std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
    return choice;
}

// Checked while the program starts, so that a root in temporary space stops it before any
// test runs rather than failing the first settings test with a read-only box.
[[maybe_unused]] const bool checked_at_start = [] {
    if (!the_root().problem.empty())
        stop(the_root().problem);
    return true;
}();

// The program's own folder, removed when the program ends; a forked child (a death test)
// leaves it to its parent.
struct TProgramFolder {
    fs::path path;
    pid_t owner = ::getpid();
    ~TProgramFolder() {
        if (path.empty() || ::getpid() != owner)
            return;
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

} // namespace

TWorkRootChoice choose_work_root(const char* test_root, const char* cache_home, const char* home) {
    TWorkRootChoice choice;
    if (given(test_root))
        choice.root = test_root;
    else if (given(cache_home))
        choice.root = fs::path(cache_home) / "zelvane-tests";
    else if (given(home))
        choice.root = fs::path(home) / ".cache" / "zelvane-tests";
    else {
        choice.problem = "neither ZELVANE_TEST_ROOT nor HOME is set, so the tests have no folder to work in; "
                         "set ZELVANE_TEST_ROOT to an ordinary folder outside temporary space";
        return choice;
    }
    if (choice.root.is_relative()) {
        std::error_code ec;
        choice.root = fs::current_path(ec) / choice.root;
    }
    choice.root = resolved(choice.root);
    if (in_temp_space(choice.root.string()))
        choice.problem = "the tests' work folder " + choice.root.string() +
                         " lies in temporary space (below $TMPDIR or /tmp, or below a folder named \"temp\"), "
                         "where the program opens its settings read-only; set ZELVANE_TEST_ROOT to an ordinary "
                         "folder outside it, for example ZELVANE_TEST_ROOT=$HOME/zelvane-tests";
    return choice;
}

const fs::path& test_work_root() {
    static TProgramFolder folder;
    if (folder.path.empty()) {
        const fs::path& root = the_root().root;
        std::error_code ec;
        fs::create_directories(root, ec);
        std::string pattern = (root / (std::string(program_invocation_short_name) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            stop("cannot make a work folder below " + root.string() + ": " + std::strerror(errno) +
                 "; set ZELVANE_TEST_ROOT to a writable folder outside temporary space");
        folder.path = pattern;
    }
    return folder.path;
}

fs::path make_work_folder(const std::string& prefix) {
    std::string pattern = (test_work_root() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        stop("cannot make a work folder below " + test_work_root().string() + ": " + std::strerror(errno));
    return pattern;
}

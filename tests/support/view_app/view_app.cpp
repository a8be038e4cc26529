// A stand-in for the application a decrypted copy opens in, for the view/edit tests; no part
// of any product. Its desktop entry runs it as
//   zelvane_view_app MODE LOG FILE
// and it appends what it saw to LOG ("pid <n>", "open <mode bits> <content>", "saved",
// "ready", "term", "done"):
//   view MS        reads FILE, stays open MS ms, ends with 0
//   edit MS TEXT   replaces FILE's content by TEXT at once, stays open MS ms, ends with 0
//   edit-same-second MS TEXT   as edit, but puts back the whole second of FILE's old time
//   quick          ends with 0 at once, as a viewer that shows a file and is closed at once
//   hand MS        ends with 0 at once, leaving a copy of itself that holds FILE open MS ms,
//                  as a program that hands the file to its running copy
//   append MS TEXT waits MS ms, appends TEXT and a line break to FILE, ends with 0
//   wait           stays open until SIGTERM, which it notes
//   hang           ignores SIGTERM and stays open until it is killed
// In place of MS, "until" stays until the test creates LOG.go, or LOG's folder is gone, or
// two minutes have passed: a test that must see something while the viewer is open says
// when it has seen it, however slowly a busy machine gets there.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* log_path = nullptr;

void note(const std::string& line) {
    const int fd = ::open(log_path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

void on_term(int) {
    note("term");
    std::_Exit(0);
}

std::string read_file(const char* path) {
    std::string text;
    if (FILE* f = std::fopen(path, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Two minutes: far beyond any wait a test means, short enough that a test that never says
// "go" leaves nothing running for long.
constexpr int UNTIL_LIMIT_MS = 120000;
constexpr int UNTIL_POLL_MS = 10;

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void wait_for_go() {
    const std::string log = log_path;
    const std::string go = log + ".go";
    const size_t slash = log.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : log.substr(0, slash + 1);
    for (int waited = 0; waited < UNTIL_LIMIT_MS; waited += UNTIL_POLL_MS) {
        if (exists(go) || !exists(folder))
            return;
        ::usleep(UNTIL_POLL_MS * 1000);
    }
}

// MS milliseconds, or "until" the test says go.
void stay(const char* how) {
    if (std::strcmp(how, "until") == 0)
        wait_for_go();
    else
        ::usleep(static_cast<useconds_t>(std::atoi(how)) * 1000);
}

bool write_file(const char* path, const std::string& text) {
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    // The file is the last argument, as the desktop entry's %f puts it.
    if (argc < 4)
        return 2;
    const std::string mode = argv[1];
    log_path = argv[2];
    const char* file = argv[argc - 1];
    struct stat st {};
    if (::stat(file, &st) != 0) {
        note("missing");
        return 3;
    }
    char bits[8];
    std::snprintf(bits, sizeof bits, "%03o", static_cast<unsigned>(st.st_mode & 0777));
    note("pid " + std::to_string(::getpid()));
    note(std::string("open ") + bits + " " + read_file(file));
    if (mode == "quick")
        return 0;
    if (mode == "hand" && argc == 5) {
        const int fd = ::open(file, O_RDONLY);
        if (fd < 0 || ::fork() != 0)
            return 0;
        // The running copy: it keeps the document open, then lets go of it. The note comes
        // first, so that whoever finds the document free also finds it in the log.
        note("holder " + std::to_string(::getpid()));
        stay(argv[3]);
        note("released");
        ::close(fd);
        return 0;
    }
    if (mode == "append" && argc == 6) {
        stay(argv[3]);
        const int fd = ::open(file, O_WRONLY | O_APPEND);
        const std::string line = std::string(argv[argc - 2]) + "\n";
        if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return 4;
        ::close(fd);
        note("saved");
        return 0;
    }
    if (mode == "wait" || mode == "hang") {
        std::signal(SIGTERM, mode == "wait" ? on_term : SIG_IGN);
        note("ready");
        for (;;)
            ::pause();
    }
    if (mode == "view" && argc == 5) {
        stay(argv[3]);
        note("done");
        return 0;
    }
    if ((mode == "edit" || mode == "edit-same-second") && argc == 6) {
        const char* text = argv[argc - 2];
        if (!write_file(file, text))
            return 4;
        note("saved");
        if (mode == "edit-same-second") {
            // The new content under the old whole second: only the fraction tells the change.
            struct timespec times[2] = {st.st_atim, st.st_mtim};
            times[1].tv_nsec = (st.st_mtim.tv_nsec + 1) % 1000000000;
            if (times[1].tv_nsec == st.st_mtim.tv_nsec)
                times[1].tv_nsec = 0;
            (void)::utimensat(AT_FDCWD, file, times, 0);
        }
        stay(argv[3]);
        note("done");
        return 0;
    }
    note("unknown mode");
    return 2;
}

// What stops a folder's decrypt reaches the user with the system's reason and the path: a
// folder agreed to merge into that cannot be opened is told why, and only another entry under
// its name is "no longer the folder"; a folder whose emptiness cannot be read is told as one
// the user cannot read; a folder's entry the disk did not confirm says what the disk said.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "crypto/container/container.h"
#include "platform/os/file_faults.h"
#include "platform/os/last_error.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"
#include "tests/support/ui_double.h"
#include "tests/support/without_root_access.h"

namespace {

namespace fs = std::filesystem;
using plat::os::TSwapPoint;

// The moments a row acts at: once the user agreed to the merge (the folder merged into is the
// path), at the first flush of one folder, at the listing of one folder.
class TReasonFaults : public plat::os::TFileFaults {
public:
    TReasonFaults() : previouS(plat::os::set_file_faults(this)) {}
    ~TReasonFaults() override {
        Restore();
        plat::os::set_file_faults(previouS);
    }
    TReasonFaults(const TReasonFaults&) = delete;
    TReasonFaults& operator=(const TReasonFaults&) = delete;

    void at_swap_point(TSwapPoint point, const std::string& path) override {
        if (point == TSwapPoint::MergeTarget && agreed)
            std::exchange(agreed, {})(path);
    }
    unsigned before_sync(const std::string& path) override {
        Restore();
        return path == sync_path ? std::exchange(sync_code, 0u) : 0u;
    }
    int during_listing(const std::string& folder) override {
        return folder == listing_path ? std::exchange(listing_errno, 0) : 0;
    }
    unsigned before_open(const std::string&, std::string_view) override {
        Restore();
        return 0;
    }
    unsigned before_remove(const std::string&) override {
        Restore();
        return 0;
    }

    // The process may open nothing more until the layer next opens, flushes or removes a file:
    // the one open that comes first fails for want of descriptors.
    void NoMoreDescriptors() {
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limiT), 0);
        const int lowest_free = ::dup(0);
        ASSERT_GE(lowest_free, 0);
        ::close(lowest_free);
        rlimit lowered = limiT;
        lowered.rlim_cur = static_cast<rlim_t>(lowest_free);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        lowereD = true;
    }
    void Restore() {
        if (std::exchange(lowereD, false))
            ::setrlimit(RLIMIT_NOFILE, &limiT);
    }

    std::function<void(const std::string&)> agreed;
    std::string sync_path;
    unsigned sync_code = 0;
    std::string listing_path;
    int listing_errno = 0;

private:
    plat::os::TFileFaults* previouS;
    rlimit limiT{};
    bool lowereD = false;
};

// Every text the user reads of the decrypt: its error and the boxes it showed.
std::string told(const TString& err, const TUiDouble& ui) {
    std::string all = narrow(err);
    for (const TShownBox& box : ui.boxes)
        all += "\n" + narrow(TString(box.text.c_str()));
    return all;
}

struct TRow {
    const char* what;
    bool merge; // the folder is there when decrypted, else it is decrypted anew
    std::function<void(TReasonFaults&, const fs::path& folder)> arrange;
    std::function<std::string(const fs::path& folder)> says;
};

class MergeReasons : public ZveTest {
protected:
    // Encrypts a folder Docs, arranges the row's fault and decrypts: the decrypt fails, the
    // user reads the row's reason, and the container stays. `owner_checks`, when given, is
    // applied once the user agreed to the merge and let go of when the decrypt returns.
    void Check(const TRow& row, TWithoutRootAccess* owner_checks = nullptr) {
        SCOPED_TRACE(row.what);
        TTempDir dir;
        const fs::path folder = fs::path(dir.path()) / "Docs";
        fs::create_directories(folder);
        write_text(folder / "a.txt", "alpha");
        TString path = wide(folder.string()), key(KEY), err, none, stays;
        ASSERT_TRUE(encrypt_file(none, path, key, 'S', false, err, false, nullptr, &stays)) << narrow(err);
        if (row.merge) {
            fs::create_directories(folder);
            write_text(folder / "mine.txt", "kept");
        } else {
            fs::remove_all(folder);
        }
        ui_->boxes.clear();
        ui_->answers.push_back(mb::IDYES);
        TString enc = path;
        key = KEY;
        bool ok = false;
        {
            TReasonFaults faults;
            row.arrange(faults, folder);
            if (owner_checks)
                faults.agreed = [then = std::move(faults.agreed), owner_checks,
                                 caller = std::this_thread::get_id()](const std::string& at) {
                    then(at);
                    // Only this thread's set is let go of below.
                    ASSERT_EQ(std::this_thread::get_id(), caller);
                    EXPECT_TRUE(owner_checks->Apply()) << std::strerror(errno);
                };
            ok = decrypt_file(none, enc, key, false, err, nullptr);
            if (owner_checks) {
                EXPECT_TRUE(owner_checks->Restore()) << std::strerror(errno);
            }
        }
        fs::permissions(dir.path(), fs::perms::owner_all);
        EXPECT_FALSE(ok);
        const std::string all = told(err, *ui_);
        EXPECT_NE(all.find(row.says(folder)), std::string::npos) << all;
        EXPECT_TRUE(exists(dir / "Docs.zve")) << "the container went although the decrypt failed";
    }
};

TEST_F(MergeReasons, EachReasonReachesTheUser) {
    const auto folder_removed = [](TReasonFaults& f, const fs::path&) {
        f.agreed = [](const std::string& path) { fs::remove_all(path); };
    };
    const TRow rows[] = {
        {"the folder agreed to was removed", true, folder_removed,
         [](const fs::path& folder) {
             return folder.string() + "\ncannot be opened (" + std::strerror(ENOENT) +
                    "): nothing was decrypted into it.";
         }},
        {"a file took the name of the folder agreed to", true,
         [](TReasonFaults& f, const fs::path&) {
             f.agreed = [](const std::string& path) {
                 fs::remove_all(path);
                 write_text(path, "not a folder");
             };
         },
         [](const fs::path& folder) { return folder.string() + "\nis no longer the folder you agreed to merge into"; }},
        {"the process may open no more files", true,
         [](TReasonFaults& f, const fs::path&) { f.agreed = [&f](const std::string&) { f.NoMoreDescriptors(); }; },
         [](const fs::path& folder) { return folder.string() + "\ncannot be opened (" + std::strerror(EMFILE) + ")"; }},
        {"an empty folder where the container holds a file cannot be read", true,
         [](TReasonFaults& f, const fs::path& folder) {
             fs::create_directories(folder / "a.txt");
             f.listing_path = (folder / "a.txt").string();
             f.listing_errno = EACCES;
         },
         [](const fs::path&) { return std::string("\n   a.txt   (a folder you cannot read)"); }},
        {"the disk does not confirm the new folder's entry", false,
         [](TReasonFaults& f, const fs::path& folder) {
             f.sync_path = folder.parent_path().string();
             f.sync_code = plat::os::ERROR_NOT_READY;
         },
         [](const fs::path& folder) {
             return "may not survive a power cut. The encrypted file was kept.\ncannot flush the folder " +
                    folder.parent_path().string() + " to disk: " + plat::os::last_error_text(plat::os::ERROR_NOT_READY);
         }},
    };
    for (const TRow& row : rows)
        Check(row);
}

// The folder that holds the one agreed to loses its search permission: the folder cannot be
// opened, and the user reads the system's reason. The superuser would enter it anyway, so a
// run as root does without the capabilities that let it, for as long as the decrypt runs.
TEST_F(MergeReasons, FolderThatMayNotBeEnteredIsToldWhy) {
    const TRow row{
        "the folder it is in may not be entered", true,
        [](TReasonFaults& f, const fs::path& folder) {
            f.agreed = [parent = folder.parent_path()](const std::string&) {
                fs::permissions(parent, fs::perms::owner_read | fs::perms::owner_write);
            };
        },
        [](const fs::path& folder) { return folder.string() + "\ncannot be opened (" + std::strerror(EACCES) + ")"; }};
    if (::geteuid() != 0) {
        Check(row);
        return;
    }
    TWithoutRootAccess owner_checks;
    if (!owner_checks.Apply())
        GTEST_SKIP() << "root here cannot set aside its permission capabilities: " << std::strerror(errno);
    ASSERT_TRUE(owner_checks.Restore()) << std::strerror(errno);
    Check(row, &owner_checks);
}

} // namespace

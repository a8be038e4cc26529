// zelvane_program_folder [--records-only] <folder>: gives a program folder what a new
// installation starts with: the settings record, an empty profile, a history holding the
// sample pair's entry, and a fresh sample key pair. What is already there is the user's and
// stays untouched, so the tool runs after every build. With --records-only it writes the
// record files alone: a package's stage gets them so, since the installer makes every new
// installation a key pair of its own.

#include <cstdio>
#include <string>

#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "records/program/record_templates.h"
#include "records/program/sample_pair.h"
#include "records/settings/perm_vars.h"

namespace {

int fail(const TString& error) {
    std::fprintf(stderr, "zelvane_program_folder: %s\n", native_path(error).c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const bool records_only = argc == 3 && std::string(argv[1]) == "--records-only";
    if (argc != 2 && !records_only) {
        std::fprintf(stderr, "usage: zelvane_program_folder [--records-only] <folder>\n");
        return 2;
    }
    const std::string native = argv[argc - 1];
    if (auto made = plat::os::make_folders(native); !made) {
        std::fprintf(stderr, "zelvane_program_folder: %s\n", made.message.c_str());
        return 1;
    }
    TString folder;
    append_native(folder, native);
    TString error;

    // A folder whose history is there has been used: its sample pair has been taken over
    // by the user (renamed and enciphered), and a second one would be set up as another
    // pair of the user's at the next start. Only a new folder gets a pair.
    TString history(folder);
    history << u"/History.phf";
    if (!records_only && find_case_blind(history) == 'N' && make_sample_pair(folder, error) == 'X')
        return fail(error);
    const int written = write_record_templates(folder, error);
    if (written < 0)
        return fail(error);
    if (written > 0)
        std::printf("zelvane_program_folder: %d record file(s) written into %s\n", written, native.c_str());
    return 0;
}

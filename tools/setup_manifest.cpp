// zelvane_setup_manifest <stage folder> <F|U> <entry>...: writes the package's manifest
// "SETUP.PHF" into the stage folder. Each entry is a path relative to that folder; a file
// gets the checksum the installer will find when it copies it, and a folder (the help
// pages) the code that copies without one. The list ends with an empty entry, as the
// installer expects.
//
// zelvane_setup_manifest --check <stage folder>: reads the manifest as the installer does
// and checks every entry against its staged file; 0 when all agree.

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/build_variant.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "records/physical_file.h"
#include "records/record.h"
#include "records/record_types.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/checksum_copy.h"
#include "setup/copy/setup_manifest.h"

namespace {

// The widest text cell a record file can describe.
constexpr uint8_t ENTRY_WIDTH = 255;

int fail(const std::string& text) {
    std::fprintf(stderr, "zelvane_setup_manifest: %s\n", text.c_str());
    return 1;
}

TString wide(const std::string& text) {
    TString out;
    append_native(out, text);
    return out;
}

int check(const std::string& stage) {
    set_build_variant(TBuildVariant::installer);
    const TString manifest = wide(stage + "/" + native_path(SETUP_PHF));
    if (!setup_perM.Read(manifest.Str_ptr(), 0, true))
        return fail("cannot read " + native_path(manifest));
    int bad = 0;
    for (int i = 1; !FILE_name[i].IsEmpty(); ++i) {
        const std::string staged = stage + "/" + native_path(FILE_name[i]);
        plat::os::TFileInfo info;
        int sum = COPY_UNCHECKED;
        const bool there = plat::os::file_info(staged, info) && info.exists;
        const bool ok = there && (info.is_folder ? FILE_parity[i] == COPY_UNCHECKED
                                                 : file_checksum(wide(staged).Str_ptr(), sum) && sum == FILE_parity[i]);
        std::printf("%s %s %X\n", ok ? "ok " : "BAD", native_path(FILE_name[i]).c_str(), FILE_parity[i]);
        bad += ok ? 0 : 1;
    }
    setup_perM.file.Close();
    return bad == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--check")
        return check(argv[2]);
    if (argc < 4 || (std::string(argv[2]) != "F" && std::string(argv[2]) != "U")) {
        std::fprintf(stderr, "usage: zelvane_setup_manifest <stage folder> <F|U> <entry>...\n"
                             "       zelvane_setup_manifest --check <stage folder>\n");
        return 2;
    }
    const std::string stage = argv[1];
    const int entries = argc - 3;
    FILE_name.Stretch(entries + 1);
    FILE_parity.Stretch(entries + 1);
    for (int i = 1; i <= entries; ++i) {
        const std::string entry = argv[i + 2];
        if (entry.empty() || entry[0] == '/' || entry.size() > ENTRY_WIDTH)
            return fail("not a relative entry: " + entry);
        const std::string staged = stage + "/" + entry;
        plat::os::TFileInfo info;
        if (!plat::os::file_info(staged, info) || !info.exists)
            return fail("missing: " + staged);
        int code = COPY_UNCHECKED;
        if (!info.is_folder && !file_checksum(wide(staged).Str_ptr(), code))
            return fail("cannot read: " + staged);
        FILE_name[i] = wide(entry);
        FILE_parity[i] = code;
    }
    FILE_name[entries + 1] = u"";
    FILE_parity[entries + 1] = 0;

    TRecord layout;
    layout.Setup(5, 0, 3);
    if (!layout.AddField("VERSION_NUM", 'N', 0, 0x32) || !layout.AddField("NUM_DISKS", 'N', 0, 0x20) ||
        !layout.AddField("DISK_TYPE", 'A', 0, 1) || !layout.AddField("FILE_NAME", 'a', entries + 1, ENTRY_WIDTH) ||
        !layout.AddField("FILE_PARITY", 'n', entries + 1, 0x60))
        return fail("cannot lay out the manifest");
    const std::string manifest = stage + "/" + native_path(SETUP_PHF);
    (void)plat::os::remove_file(manifest);
    TString name = wide(manifest);
    TPhysicalFile out;
    if (!out.Create(layout, 1, name, nullptr))
        return fail("cannot create " + manifest);
    float version = std::stof(SETUP_version);
    NUM_disks = 0;
    SU_DISK_type = argv[2][0];
    out.record.Init();
    const bool bound = out.LinkVar(version, "VERSION_NUM", NO_SCREEN_FIELD) &&
                       out.LinkVar(NUM_disks, "NUM_DISKS", NO_SCREEN_FIELD) &&
                       out.LinkVar(SU_DISK_type, "DISK_TYPE", NO_SCREEN_FIELD, nullptr) &&
                       out.LinkVar(FILE_name, "FILE_NAME", NO_SCREEN_FIELD) &&
                       out.LinkVar(FILE_parity, "FILE_PARITY", NO_SCREEN_FIELD);
    const bool written = bound && out.Write() && out.Flush();
    out.Close();
    if (!written)
        return fail("cannot write " + manifest);
    return 0;
}

// Encrypting a folder with its original erased: what the container holds goes, and only that.
// Whatever a folder holds, every regular file either stays where it was or comes back out of
// the container byte for byte, and nothing a link points to is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/zipstep/erase_packed.h"
#include "platform/zip/pack_scan.h"
#include "platform/zip/zip_file.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

using FolderErase = ZveTest;

// Every entry below root by relative path: a regular file's bytes, "/" for a folder, "@" and
// the target for a link, "|" for anything else. Links are not followed, FIFOs not opened.
std::map<std::string, std::string> entries(const fs::path& root) {
    std::map<std::string, std::string> out;
    if (!fs::exists(fs::symlink_status(root)))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().lexically_relative(root).string();
        const fs::file_status st = e.symlink_status();
        if (fs::is_symlink(st)) {
            out[name] = "@" + fs::read_symlink(e.path()).string();
        } else if (fs::is_directory(st)) {
            out[name] = "/";
        } else if (fs::is_regular_file(st)) {
            const auto bytes = read_bytes(e.path());
            out[name] = std::string(bytes.begin(), bytes.end());
        } else {
            out[name] = "|";
        }
    }
    return out;
}

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST_F(FolderErase, WhatCannotBePackedStaysAndEverythingElseComesBack) {
    struct TCase {
        const char* what;
        std::function<void(const fs::path& src, const fs::path& outside)> make;
        std::vector<std::string> stays; // what is left of the source; none: it is gone
    };
    const TCase cases[] = {
        {"link to a file inside",
         [](const fs::path& s, const fs::path&) { fs::create_symlink("keep.txt", s / "to_keep"); },
         {"to_keep"}},
        {"links to what lies outside",
         [](const fs::path& s, const fs::path& o) {
             fs::create_symlink(o / "outside.txt", s / "to_outside");
             fs::create_directory_symlink(o, s / "sub/to_folder");
         },
         {"sub", "sub/to_folder", "to_outside"}},
        {"FIFO deep below",
         [](const fs::path& s, const fs::path&) { ASSERT_EQ(::mkfifo((s / "sub/deep/pipe").c_str(), 0600), 0); },
         {"sub", "sub/deep", "sub/deep/pipe"}},
        {"names a Windows program reads otherwise",
         [](const fs::path& s, const fs::path&) {
             write_text(s / "..\\notes.txt", "notes");
             write_text(s / "report\\", "twenty-seven bytes of text.");
             write_text(s / "a\\b.txt", "a backslash inside");
             write_text(s / "sub/deep/x\\", "x");
         },
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const fs::path src = dir / "src", outside = dir / "outside", out = dir / "out";
        fs::create_directories(src / "sub/deep");
        fs::create_directories(outside);
        fs::create_directories(out);
        write_text(src / "keep.txt", "kept in the container");
        write_text(src / "sub/deep/data.bin", std::string(70000, 'd'));
        write_text(outside / "outside.txt", "not the folder's own");
        c.make(src, outside);
        const auto before = entries(src);

        TString none, path = wide(src), key(KEY), err, stays;
        ASSERT_TRUE(encrypt_file(none, path, key, 'S', false, err, false, nullptr, &stays)) << narrow(err);
        EXPECT_EQ(narrow(path), dir / "src.zve");
        std::vector<std::string> left;
        for (const auto& [name, content] : entries(src)) {
            left.push_back(name);
            EXPECT_EQ(content, before.count(name) ? before.at(name) : "(new)") << name;
        }
        EXPECT_EQ(left, c.stays);
        for (const std::string& name : c.stays)
            if (before.at(name) != "/") {
                EXPECT_NE(narrow(stays).find(name), std::string::npos) << narrow(stays);
            }
        EXPECT_EQ(stays.IsEmpty(), c.stays.empty()) << narrow(stays);
        EXPECT_EQ(entries(outside), (std::map<std::string, std::string>{{"outside.txt", "not the folder's own"}}));

        TString target = wide(out), enc = path;
        key = KEY;
        ASSERT_TRUE(decrypt_file(target, enc, key, true, err, nullptr)) << narrow(err);
        const auto back = entries(out / "src");
        for (const auto& [name, content] : before) {
            if (content == "/" || content[0] == '@' || content == "|")
                continue;
            ASSERT_TRUE(back.count(name)) << name << " is neither left nor in the container";
            EXPECT_EQ(back.at(name), content) << name;
        }
    }
}

// A caller that does not ask what stays is told that the original could not be erased, with
// the same lines; the container is complete all the same.
TEST_F(FolderErase, WithoutAPlaceForWhatStaysTheRunSaysSo) {
    const fs::path src = dir_ / "src";
    fs::create_directories(src);
    write_text(src / "a.txt", "a");
    fs::create_symlink("a.txt", src / "link");
    TString path = wide(src), key(KEY), err;
    EXPECT_FALSE(encrypt(path, key, 'S', false, err));
    EXPECT_NE(narrow(err).find("Cannot erase the original file"), std::string::npos);
    EXPECT_NE(narrow(err).find("link (link)"), std::string::npos) << narrow(err);
    EXPECT_TRUE(exists(dir_ / "src.zve"));
    EXPECT_EQ(entries(src), (std::map<std::string, std::string>{{"link", "@a.txt"}}));
}

// A file replaced or changed after it was packed is not the one the archive holds: it stays,
// and so does its folder; the rest goes.
TEST_F(FolderErase, FileThatIsNoLongerThePackedOneStays) {
    const fs::path src = dir_ / "src";
    fs::create_directories(src / "sub");
    for (const char* name : {"replaced.txt", "sub/grown.txt", "sub/gone.txt", "packed.txt"})
        write_text(src / name, "as packed");
    plat::zip::TPackReport report;
    ASSERT_TRUE(plat::zip::TZipFile::ZipDirectoryContents(dir_ / "src.zip", src, &report));
    fs::remove(src / "replaced.txt");
    write_text(src / "replaced.txt", "as packed");
    write_text(src / "sub/grown.txt", "as packed, and more");
    write_text(src / "new.txt", "made after packing");

    const std::string stays = narrow(erase_packed(wide(src), report));
    EXPECT_NE(stays.find("replaced.txt (changed after it was encrypted)"), std::string::npos) << stays;
    EXPECT_NE(stays.find("sub/grown.txt (changed after it was encrypted)"), std::string::npos) << stays;
    EXPECT_EQ(entries(src), (std::map<std::string, std::string>{{"new.txt", "made after packing"},
                                                                {"replaced.txt", "as packed"},
                                                                {"sub", "/"},
                                                                {"sub/grown.txt", "as packed, and more"}}));
}

// Under the usual file-creation mask, a decrypted folder gives its owner back the bits the
// owner had and nobody else any; a set-id bit never comes back.
TEST_F(FolderErase, DecryptedFolderKeepsTheOwnersModesOnly) {
    const mode_t old_mask = ::umask(022);
    const fs::path src = dir_ / "Private";
    fs::create_directories(src / "inner");
    write_text(src / "inner/secret.txt", "secret");
    write_text(src / "run.sh", "#!/bin/sh\necho hi\n");
    write_text(src / "tool", "set-id");
    ASSERT_EQ(::chmod((src / "inner/secret.txt").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((src / "inner").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((src / "run.sh").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((src / "tool").c_str(), 04755), 0);
    TString path = wide(src), key(KEY), err, none;
    const bool encrypted = encrypt(path, key, 'S', false, err);
    TString enc = path;
    const bool decrypted = encrypted && decrypt_file(none, enc, key, false, err, nullptr);
    ::umask(old_mask);
    ASSERT_TRUE(encrypted && decrypted) << narrow(err);
    EXPECT_EQ(mode_of(src), 0700u);
    EXPECT_EQ(mode_of(src / "inner"), 0700u);
    EXPECT_EQ(mode_of(src / "inner/secret.txt"), 0600u);
    EXPECT_EQ(mode_of(src / "run.sh"), 0700u);
    EXPECT_EQ(mode_of(src / "tool"), 0700u);
}

} // namespace

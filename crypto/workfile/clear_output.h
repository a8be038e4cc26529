#pragma once

// Where a decrypt writes a single file's clear content. Where the file system allows, it is a
// file without a name in the target's folder: nothing of it is seen until it is complete and
// flushed, and a kill at any moment before then leaves nothing at all. It gets its name by a
// link that never replaces anything; a target the user agreed to replace is replaced by the
// finished file only. Elsewhere it is a work file (TWorkFile), in the work journal while it
// exists.

#include <memory>

#include "crypto/workfile/work_file.h"
#include "foundation/text/tstring.h"
#include "platform/os/file.h"

class TClearOutput {
public:
    // told: where a copy that could not be overwritten is told (null: an "Info:" box).
    explicit TClearOutput(TString* told = nullptr) : told_(told) {}
    ~TClearOutput() { Discard(); }
    TClearOutput(const TClearOutput&) = delete;
    TClearOutput& operator=(const TClearOutput&) = delete;

    // Opens the output for `target` (mode 0600); it has no name yet where it can.
    bool Create(const TString& target);
    bool Write(const unsigned char* data, unsigned n);
    // Flushes the whole output to the disk.
    bool Finish();
    // Gives the finished output the name target; an existing target (the user agreed) is
    // replaced.
    bool Publish(const TString& target);
    // Drops the output: what was written goes through the secure erase.
    void Discard();
    // Whether a write failed because the disk had no room left.
    bool OutOfRoom() const;
    // Whether the output has no name (the file system allows it).
    bool Unnamed() const { return unnamed_.is_open(); }

private:
    TString* told_;
    TString target_;
    plat::os::TFile unnamed_;
    bool out_of_room_ = false;
    std::unique_ptr<TWorkFile> work_;
};

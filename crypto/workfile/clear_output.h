#pragma once

// Where a decrypt writes a single file's clear content: a work file (TWorkFile) beside the
// target, 0600, made exclusively and written through the descriptor that made it, and in
// the work journal from before it exists. A kill at any moment leaves it under its work name,
// where the next start finds it and overwrites it before removing it (a file without a name
// would go with the kill, but its blocks would keep the clear text unoverwritten). It gets
// its name only when complete, by a rename that never replaces anything; a target the user
// agreed to replace is replaced by the finished file only.

#include <memory>

#include "crypto/workfile/work_file.h"
#include "foundation/text/tstring.h"

class TClearOutput {
public:
    // told: where a copy that could not be overwritten is told (null: an "Info:" box).
    explicit TClearOutput(TString* told = nullptr) : work_(true, told) {}
    ~TClearOutput() { Discard(); }
    TClearOutput(const TClearOutput&) = delete;
    TClearOutput& operator=(const TClearOutput&) = delete;

    // Opens the output for `target` (mode 0600) under a journaled work name.
    bool Create(const TString& target);
    bool Write(const unsigned char* data, unsigned n);
    // Flushes the whole output to the disk.
    bool Finish();
    // Gives the finished output the name target; an existing target (the user agreed) is
    // replaced.
    TPlaced Publish(const TString& target);
    // Drops the output: what was written goes through the secure erase.
    void Discard();
    // Why Create failed, when it knows more than the system's last error.
    const TString& Why() const { return work_.Why(); }
    // Whether a write failed because the disk had no room left.
    bool OutOfRoom() const;
    // Whether the output lies on a disk that keeps no permissions, where whoever holds the disk
    // reads it: asked of the file open after Create.
    bool OpenToAll();
    // Whether Publish was refused because the disk cannot hold the target's name.
    bool NameRefused() const { return work_.NameRefused(); }
    // The system's reason when Create or Publish failed; empty when it gave none.
    const std::string& Failure() const { return work_.Failure(); }

private:
    TWorkFile work_;
};

// What the user reads once of a decrypt onto a disk that keeps no permissions: that what it
// wrote to target is anybody's who holds the disk; after what `told` already says.
void open_to_all_text(TString& told, const TString& target);

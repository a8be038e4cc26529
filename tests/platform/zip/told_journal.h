#pragma once

// A journal of work files for the tests of the layer alone: it hears what it is told through
// the given calls (none by default) and keeps it on no disk. Without one set, the layer writes
// nothing clear under a work name.

#include <functional>
#include <string>
#include <vector>

#include "platform/os/work_paths.h"

class TToldJournal : public plat::os::TWorkPathJournal {
public:
    using TTold = std::function<void(const std::string&)>;
    TToldJournal(TTold made_path = {}, TTold named_path = {}, TTold gone_path = {}, TTold noted_path = {})
        : made_(std::move(made_path)), named_(std::move(named_path)), gone_(std::move(gone_path)),
          noted_(std::move(noted_path)) {}
    void made(const std::string& path) override { tell(made_, path); }
    void named(const std::string& path, uint64_t, uint64_t) override { tell(named_, path); }
    void gone(const std::string& path) override { tell(gone_, path); }
    void noted(const std::string& path) override { tell(noted_, path); }
    bool durable(std::string&) override { return true; }
    void merge_step(const plat::os::TMergeStepNote&) override {}
    void unpacked(const std::string&, uint64_t) override {}
    void merge_done(const std::string&, const std::vector<std::string>&) override {}

private:
    static void tell(const TTold& told, const std::string& path) {
        if (told)
            told(path);
    }
    TTold made_, named_, gone_, noted_;
};

#pragma once

// The archive of a source being encrypted, held while the container is written.

#include <memory>
#include <string>

#include "platform/zip/zip_store.h"

class TString;

// The archive is held in memory up to a cap and past it in a work file beside the source,
// enciphered under a key that dies with the store: a kill or a failed removal leaves
// nothing anyone can read. The work file is removed however the run ends; one that stays
// is told, and stays in the journal for the next start.
class TArchiveSpill {
public:
    explicit TArchiveSpill(TString& err) : err_(err) {}
    ~TArchiveSpill();
    TArchiveSpill(const TArchiveSpill&) = delete;
    TArchiveSpill& operator=(const TArchiveSpill&) = delete;

    // Makes the store, with its work file (journaled first) named beside source.
    plat::zip::TArchiveStore& Open(const TString& source);
    plat::zip::TArchiveStore& Store() { return *store_; }
    // The container is in place: a work file that stays is told in a box, not in err.
    void Succeeded() { done_ = true; }

private:
    TString& err_;
    bool done_ = false;
    std::string noted_;
    std::unique_ptr<plat::zip::TArchiveStore> store_;
};

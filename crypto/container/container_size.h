#pragma once

// A container's positions are 32-bit, as the readers of every stored file are: what is
// written must stay below 2 GB. The size is known once the content is packed, so a run that
// would pass the limit is refused before its output is begun.

#include <cstdint>

class TString;

// Whether content of the given length, with the parts written ahead of it, passes the limit.
bool container_too_large(long long content, int stored_name, bool asymmetric);
// The refusal: the limit, and the size the item would have needed.
void too_large_text(TString& err, bool folder, long long content);

// While it lives the limit is the given one, so tests need not write gigabytes.
class TScopedContainerLimit {
public:
    explicit TScopedContainerLimit(long long limit);
    ~TScopedContainerLimit();
    TScopedContainerLimit(const TScopedContainerLimit&) = delete;
    TScopedContainerLimit& operator=(const TScopedContainerLimit&) = delete;

private:
    long long previous_;
};

#include "setup/uninstall/name_lists.h"

#include <numeric>

std::vector<size_t> named_shares(const std::vector<size_t>& sizes, size_t room) {
    if (std::accumulate(sizes.begin(), sizes.end(), size_t{0}) <= room)
        return sizes;
    std::vector<size_t> shares(sizes.size(), 0);
    for (bool added = true; added && room > 0;) {
        added = false;
        for (size_t i = 0; i < sizes.size() && room > 0; ++i)
            if (shares[i] < sizes[i]) {
                ++shares[i];
                --room;
                added = true;
            }
    }
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] - shares[i] == 1)
            shares[i] = sizes[i];
    return shares;
}

TString folder_part(const TString& entry) {
    const char16_t* p = entry.Str_ptr() ? entry.Str_ptr() : u"";
    int n = entry.Length();
    // A folder of its own is named with its trailing '/'; that one does not count.
    if (n > 0 && p[n - 1] == u'/')
        --n;
    int slash = -1;
    for (int i = 0; i < n; ++i)
        if (p[i] == u'/')
            slash = i;
    TString folder;
    for (int i = 0; i <= slash; ++i)
        folder << p[i];
    return folder;
}

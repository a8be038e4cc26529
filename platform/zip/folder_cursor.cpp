#include "platform/zip/folder_cursor.h"

#include <algorithm>

#include "platform/os/folder_parts.h"

namespace plat::zip {

namespace {

// Far below the usual limit of a process, far above the depth of any ordinary tree.
constexpr size_t MOST_HELD = 64;

} // namespace

TFolderCursor::TFolderCursor(int root_fd, const TUnpackPlan& plan) : root_fD(root_fd), plaN(plan) {}

void TFolderCursor::Hold(size_t k, plat::os::TOwnedFd fd) {
    fdS[k] = std::move(fd);
    if (++helD <= MOST_HELD)
        return;
    // The shallowest one held goes: the walk through a tree comes back up rarely.
    for (plat::os::TOwnedFd& held : fdS)
        if (held.Valid()) {
            held.Reset();
            --helD;
            return;
        }
}

// The descriptor of patH[k], opened from the nearest folder above it that is held.
int TFolderCursor::Level(size_t k) {
    if (fdS[k].Valid())
        return fdS[k].Get();
    size_t from = k;
    while (from > 0 && !fdS[from - 1].Valid())
        --from;
    for (size_t i = from; i <= k; ++i) {
        const int parent = i == 0 ? root_fD : fdS[i - 1].Get();
        plat::os::TOwnedFd fd = plat::os::open_folder_parts(parent, plaN.Nodes()[patH[i]].name);
        if (!fd.Valid())
            return -1;
        // What holding lets go of is shallower than this one, which stays for the next part.
        Hold(i, std::move(fd));
    }
    return fdS[k].Get();
}

int TFolderCursor::Open(uint32_t node) {
    if (node == 0)
        return root_fD;
    std::vector<uint32_t> way;
    for (uint32_t at = node; at != 0; at = plaN.Nodes()[at].parent)
        way.push_back(at);
    std::reverse(way.begin(), way.end());
    size_t same = 0;
    while (same < way.size() && same < patH.size() && way[same] == patH[same])
        ++same;
    for (size_t k = same; k < fdS.size(); ++k)
        if (fdS[k].Valid())
            --helD;
    fdS.resize(same);
    patH.resize(same);
    patH.insert(patH.end(), way.begin() + static_cast<std::ptrdiff_t>(same), way.end());
    fdS.resize(way.size());
    return Level(way.size() - 1);
}

} // namespace plat::zip

#include "setup/uninstall/name_lists.h"

#include <algorithm>
#include <numeric>

#include "platform/vcl/text_metrics.h"
#include "platform/vcl/tfont.h"
#include "platform/vcl/tscreen.h"

namespace {

// What a box's caption, buttons, margins and other lines take, in pixels.
constexpr int BOX_FRAME = 240;

// How far apart the boxes set their lines, in the font their texts are shown in.
int box_line_spacing() {
    TFont font;
    font.SetName(u"Tahoma");
    font.SetHeight(-11);
    return std::max(1, text_metrics().LineSpacing(font));
}

} // namespace

size_t names_on_screen() {
    const int height = Screen ? Screen->Height() : 0;
    return std::max(MAX_NAMED, static_cast<size_t>(std::max(0, height - BOX_FRAME) / box_line_spacing()));
}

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

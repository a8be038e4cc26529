#pragma once

#include <string>

// Where a symbolic link the user's output would go over leads. Over a link a finished file
// replaces the file it leads to, never the link, and only a file in the very folder the user
// chose: a link that leads anywhere else would turn a decrypt into a write over a file the user
// did not choose, and one someone else could have made is not the user's word at all.
namespace plat::os {

enum class TLinkLead {
    NotALink, // nothing to follow: the name is the entry itself, or nothing
    InFolder, // a link of the user's to a file of the user's in the same folder
    Refused,  // a link that is not followed; `why` says why, naming where it leads
};

struct TLinkTarget {
    TLinkLead lead = TLinkLead::NotALink;
    std::string target; // InFolder: the file it leads to, in the link's folder as the path writes it
    std::string why;    // Refused: why not, for the user
};

// Follows `path`, link after link, while each link and its folder are the user's own, no one
// else may write in that folder, and each leads within it.
TLinkTarget link_in_folder(const std::string& path);

} // namespace plat::os

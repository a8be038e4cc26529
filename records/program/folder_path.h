#pragma once

#include "foundation/text/tstring.h"

// The path of a file named `name` in `folder`, with or without its trailing '/'.
inline TString in_folder(const TString& folder, const char16_t* name) {
    TString path(folder);
    if (!path.IsEmpty() && path.Str_ptr()[path.Length() - 1] != u'/')
        path << u'/';
    path << name;
    return path;
}

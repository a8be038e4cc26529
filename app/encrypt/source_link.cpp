/*
 * Detects a symbolic link given as the source and words the refusal; a path whose info cannot be
 * read counts as no link.
 */
#include "app/encrypt/source_link.h"

#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"

bool source_is_link(const TString& path) {
    std::string native = native_path(path);
    // A trailing slash would make the system follow the link; a lone "/" stays.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    plat::os::TFileInfo info;
    return !native.empty() && plat::os::file_info(native, info, false).ok() && info.is_link;
}

TString link_source_text(bool is_file) {
    const char16_t* what = is_file ? u"file" : u"folder";
    TString text(u"This is a link, not the ");
    text << what << u" itself.\nChoose the " << what << u" it leads to.";
    return text;
}

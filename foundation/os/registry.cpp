// Per-user setting strings, kept in the settings store that stands in for the registry.
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "foundation/os/os_helpers.h"
#include "foundation/text/tstring.h"
#include "platform/os/settings_store.h"
#include "platform/os/utf.h"

// False means either that the read failed, which is shown in a box, or that the setting is absent,
// which is not. In both cases value keeps what it held, so a caller can put a default there first.
bool read_registry(TString& value, const char16_t* key, const char16_t* name) {
    std::string text;
    bool found = false;
    plat::os::TOsResult r = plat::os::read_setting(plat::os::to_utf8(key), plat::os::to_utf8(name), text, found);
    if (!r) {
        TString msg(u"Cannot read the settings: ");
        msg << (key ? key : u"");
        info_box(msg.Str_ptr(), nullptr);
        return false;
    }
    if (!found)
        return false;
    // Emptied only now that a text was found, because append_native adds to what is there.
    value = u"";
    append_native(value, text);
    return true;
}

bool save_registry(const char16_t* key, const char16_t* name, const char16_t* value) {
    plat::os::TOsResult r =
        plat::os::write_setting(plat::os::to_utf8(key), plat::os::to_utf8(name), plat::os::to_utf8(value));
    if (r)
        return true;
    TString msg;
    // This one code gets a text that names the key; other failures show the message of the result
    // instead.
    if (r.code == plat::os::ERROR_INVALID_PARAMETER) {
        msg << u"Cannot save the settings: " << (key ? key : u"");
    } else {
        msg << u"Error writing data to a key:\n";
        append_native(msg, r.message);
    }
    info_box(msg.Str_ptr(), nullptr);
    return false;
}

// The name of the operating system, and the user's correction of it.
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "foundation/lists/tlistn.h"
#include "foundation/os/os_helpers.h"
#include "foundation/text/tstring.h"
#include "platform/os/folder_search.h"
#include "platform/os/state_resets.h"
#include "platform/os/volumes.h"

TString overide_OS;
TString overide_detailS;

bool (*shift_key_downP)() = nullptr;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(overide_OS, overide_detailS, shift_key_downP);

// The system runs on Linux: "LX" with the details "Linux", unless the user said otherwise.
void win_version(TString& name, TString* details) {
    if (overide_OS.IsAny()) {
        name << overide_OS;
        if (details)
            *details << overide_detailS;
        return;
    }
    // The volumes the program can use, by where they are mounted (Linux has no drive letters).
    TString drives;
    for (const plat::os::TVolume& v : plat::os::volume_table()) {
        if (drives.IsAny())
            drives << u", ";
        append_native(drives, v.root);
    }
    bool shift = shift_key_downP && shift_key_downP();
    name = u"LX";
    if (details)
        *details << u"Linux";
    if (shift)
        verify_os(name, details, drives.Str_ptr());
}

void verify_os(TString& name, TString* details, const char16_t* drives) {
    bool linux_guess = name == u"LX";
    TString question(u"The operating system seems to be ");
    if (linux_guess) {
        question << u"Linux";
    } else {
        question << name;
        if (details)
            question << u"\n" << *details;
    }
    question << u"    (Volumes: " << (drives ? drives : u"") << u")\n\n";
    // Yes leaves the Linux ways for those of other systems, which this computer may not have:
    // the user must ask for it knowingly, and Enter keeps what works.
    if (linux_guess)
        question << u"Should the program work as on another operating system instead?\n\n"
                 << u"Yes: it uses the boxes and steps meant for other systems,\n"
                 << u"       which may not work on Linux.\n"
                 << u"No: it works as made for Linux.";
    else
        question << u"Is the operating system Linux?";
    if (msg_box(question.Str_ptr(), u"Confirm:", mb::YESNO | mb::ICONQUESTION | (linux_guess ? mb::DEFBUTTON2 : 0)) !=
        mb::IDYES)
        return;
    if (linux_guess) {
        overide_OS = u"XP";
        overide_detailS = u"XP";
    } else {
        overide_OS = u"LX";
        overide_detailS = u"Linux";
    }
    name = overide_OS;
    if (details)
        *details = u"";
}

// The user folders of a Mac host, which a Mac shares as its drive Z.
void mac_users(TListN<TString>& users) {
    std::optional<plat::os::TVolume> z = plat::os::volume_of_letter('Z');
    if (!z)
        return;
    std::vector<plat::os::TSearchRec> found;
    (void)plat::os::list_folder(z->root + "/Users/*", found);
    int ordinary = 0;
    for (const plat::os::TSearchRec& rec : found) {
        TString name;
        append_native(name, rec.Name);
        if (name.Length() == 0 || name.Str_ptr()[0] == u'.')
            continue;
        bool known = false;
        for (int i = users.Lower(); i <= users.Upper(); ++i)
            if (users[i].Contains(name.Str_ptr()))
                known = true;
        if (known)
            continue;
        if (name == u"Shared" || name == u"Guest")
            users.Add(name);
        else
            users.Insert(name, ++ordinary);
    }
}

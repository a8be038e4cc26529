/*
 * Asks the user before a folder is encrypted without the entries that cannot be packed, and
 * shortens long lists for message boxes. With nothing left out, no question is asked.
 */
#include "app/encrypt/left_out.h"

#include "crypto/zipstep/erase_packed.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tform.h"

TString shown_lines(const TString& lines, int most) {
    const char16_t* text = lines.Str_ptr();
    int at = 0, total = 0;
    for (int i = 0; i < lines.Length(); ++i)
        if (text[i] == u'\n') {
            ++total;
            // Counting goes on past this point, as the closing line needs the full total: with 15
            // lines and most 12, at lies just past the 12th newline and the tail says 3 more.
            if (total == most)
                at = i + 1;
        }
    if (total <= most)
        return lines;
    TString out;
    out.Set_string(text, at);
    out << u"   ... and " << (total - most) << u" more\n";
    return out;
}

bool agree_to_leave_out(TForm* owner, const TString& folder, bool erasing) {
    const TString lines = left_out_of_packing(folder);
    if (lines.IsEmpty())
        return true;
    TString msg(u"The folder:\n   ");
    msg << folder << u"\nholds entries that cannot be encrypted:\n"
        << shown_lines(lines, LEFT_OUT_SHOWN) << u"They are left out of the encrypted folder";
    if (erasing)
        msg << u" and are not erased: they stay in the original folder";
    msg << u".\n\nEncrypt the folder without them?";
    return msg_box(owner ? owner->Handle() : nullptr, msg.Str_ptr(), u"Not Everything Can Be Encrypted:",
                   mb::YESNO | mb::ICONQUESTION) == mb::IDYES;
}

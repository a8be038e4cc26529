#pragma once

// The questions before a decrypted file or folder goes where something of that name is. Both
// have No as their default: Enter alone never gives away what is there.

#include <vector>

class TString;

namespace plat::zip {
struct TNamesake;
} // namespace plat::zip

// "Already Exists:" about the target of an unpacking that is not merged into: true on yes. For
// a folder the question also says what yes does: what is there, no folder of the user's, goes
// whole (a link itself, never what it leads to).
bool agree_to_unpack_over(const TString& target, bool is_file);

// "Already Exists:" about a folder of the user's that an encrypted folder would be merged into,
// naming each file it replaces (newer ones first, a long list cut with a count) and marking a
// copy changed in the folder after the encrypted one was made: true on yes.
bool agree_to_merge_into(const TString& target, const std::vector<plat::zip::TNamesake>& namesakes);
// Whether the merge can replace every namesake; when not, a box names those it cannot and says
// that nothing was decrypted.
bool merge_can_take(const TString& target, const std::vector<plat::zip::TNamesake>& namesakes);

// "File Exists:" about a decrypted file's output that is there: true on yes.
bool agree_to_replace_decrypted(const TString& path);

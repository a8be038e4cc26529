#pragma once

#include <string>

// The name an original that cannot have its name back is kept under, beside it: "f00.txt"
// gives "f00 (before the cut-off decrypt).txt", then " 2" and on while that is taken. A packed
// archive keeps its whole ending ("a.tar.gz" gives "a (before the cut-off decrypt).tar.gz").
// The result fits in a name of the disk (255 bytes): what is too long loses the end of its
// stem, never in the middle of a character, so that the original can always come out.
std::string kept_original_name(const std::string& name, int attempt);

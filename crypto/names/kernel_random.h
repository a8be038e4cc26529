#pragma once

// Values that must be unpredictable and that no stored format fixes: random file keys,
// random output names, the overwrite data and names of the secure erase, random work
// folders. They come from the kernel, never from the generator bank, whose state follows
// from the last key it was keyed with.
//
// Tests replace the source with a fixed stream so that outputs can be frozen.

#include <cstddef>

class TString;

// Fills buf with n random bytes.
void kernel_random_bytes(unsigned char* buf, size_t n);
// A value in lo..hi inclusive, without bias.
int kernel_random(int lo, int hi);
// A text of min..max characters of the set (size characters); the first character is never
// the set's first one unless first_ok.
void kernel_random_str(TString& out, int min, int max, bool first_ok, const char* set, int size);

// The byte source behind the functions above; null restores the kernel. Returns the
// previous source.
using TRandomFill = void (*)(unsigned char* buf, size_t n);
TRandomFill set_random_fill(TRandomFill fill);

#pragma once

// Texts drawn from the kernel's generator (platform/os/random_bytes.h): random file keys,
// random names. Each draw fails closed.

class TString;

// A value in lo..hi inclusive, without bias; false when the kernel gives nothing.
[[nodiscard]] bool random_value(int lo, int hi, int& value);
// A text of min..max characters of the set (size characters); the first character is never
// the set's first one unless first_ok. False, with out empty, when the kernel gives nothing.
[[nodiscard]] bool random_text(TString& out, int min, int max, bool first_ok, const char* set, int size);

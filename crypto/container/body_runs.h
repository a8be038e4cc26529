#pragma once

// The container body after its first run: runs of FILE_BLOCK_SIZE bytes, each enciphered by
// itself, read, enciphered or deciphered and written many runs at a time.

#include <functional>

class TString;

// Gets up to n bytes into `to`, fewer only at the end of the content: the count got, 0 at the
// end, below 0 when reading failed.
using TBodyRead = std::function<long long(unsigned char* to, long long n)>;
using TBodyWrite = std::function<bool(const unsigned char* data, long long n)>;

// Takes everything `read` still has through the cipher (mode 'E' enciphers, 'D' deciphers)
// and hands it to `write`, in the order read. 'Y' done, 'R' reading failed, 'W' writing
// failed, 'C' the cipher refused (err says why). `expected`, when known (>= 0), is how many
// bytes `read` should give: no batch is made larger than they need, and more are still taken.
char body_runs(const TBodyRead& read, const TBodyWrite& write, char mode, TString& err, long long expected = -1);

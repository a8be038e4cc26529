#pragma once

// The container body after its first run: runs of FILE_BLOCK_SIZE bytes, each enciphered by
// itself, read, enciphered or deciphered and written many runs at a time.

#include <functional>

#include "crypto/cipher/scramble.h"

class TString;

// Gets up to n bytes into `to`, fewer only at the end of the content: the count got, 0 at the
// end, below 0 when reading failed.
using TBodyRead = std::function<long long(unsigned char* to, long long n)>;
using TBodyWrite = std::function<bool(const unsigned char* data, long long n)>;

enum class TBodyResult { Done, ReadFailed, WriteFailed, CipherRefused };

// Takes everything `read` still has through the cipher, the given way, and hands it to
// `write`, in the order read. On CipherRefused err says why. `expected`, when known (>= 0), is
// how many bytes `read` should give: no batch is made larger than they need, and more are
// still taken.
TBodyResult body_runs(const TBodyRead& read, const TBodyWrite& write, TCipherWay way, TString& err,
                      long long expected = -1);

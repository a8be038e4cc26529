#pragma once

#include <cstddef>

// What the programs do so that a password, a key or a clear text does not outlive its use:
// no core file of the process for anyone to read, and memory cleared in a way the compiler
// may not leave out (a plain fill before a free is a dead store it may drop).
namespace plat::os {

// Clears n bytes at p; null or 0 does nothing.
void clear_secret(void* p, std::size_t n);

// Refuses core dumps of this process (and of what it starts): no core file is written, and
// other processes of the user may not attach to it or read its memory. True when both took.
bool refuse_core_dumps();

} // namespace plat::os

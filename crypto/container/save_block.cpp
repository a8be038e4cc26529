// Developer instrument: the memory block as it stands, written to a file for a look at it.
#include <string_view>

#include "crypto/container/container.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/native_path.h"
#include "platform/os/atomic_file.h"

bool save_block(const char16_t* name) {
    if (!name || !*name || block_leN < 0 || block_leN > FILE_BLOCK_CAPACITY)
        return false;
    // The block holds clear content or a private key: the file is the user's alone, and an
    // earlier file of that name keeps its content unless the whole block was written.
    const std::string_view bytes(reinterpret_cast<const char*>(file_blocK), static_cast<size_t>(block_leN));
    return plat::os::atomic_write(native_path(name), bytes, 0600).ok();
}

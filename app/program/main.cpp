// The Data Zelvane: encrypts and decrypts files, folders and texts for one user.
#include "app/startup/startup.h"
#include "foundation/diag/debug_log.h"
#include "platform/os/secrets.h"

int main(int argc, char** argv) {
    // First of all: the process will hold the master password, keys and clear texts.
    (void)plat::os::refuse_core_dumps();
    // What the platform layer learns of a disk goes to Debug.txt from the first file it touches.
    use_debug_log_for_layer_notes();
    return wWinMain(argc, argv);
}

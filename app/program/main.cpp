// The Data Zelvane: encrypts and decrypts files, folders and texts for one user.
#include "app/startup/startup.h"
#include "platform/os/secrets.h"

int main(int argc, char** argv) {
    // First of all: the process will hold the master password, keys and clear texts.
    (void)plat::os::refuse_core_dumps();
    return wWinMain(argc, argv);
}

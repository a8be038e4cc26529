// The Data Zelvane: encrypts and decrypts files, folders and texts for one user.
#include "app/startup/startup.h"

int main(int argc, char** argv) { return wWinMain(argc, argv); }

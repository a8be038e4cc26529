// Until the key wrap is part of the build, public-key containers can be neither written nor
// read; both calls fail the way the wrap reports a failure, and the container words it.
#include "crypto/container/key_block.h"

int append_key_block(TString&, TDiskFile&, TString&) {
    return 0;
}

char read_key_block(TDiskFile&, TString&) {
    return 'E';
}

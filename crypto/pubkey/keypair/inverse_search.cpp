/*
 * Defines the shared state of the inverse search, initially idle.
 */
#include "crypto/pubkey/keypair/inverse_search.h"

int fi_steP = 0;
TString fi_polY;

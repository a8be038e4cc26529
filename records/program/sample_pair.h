#pragma once

// The sample key pair: the public and private key files that every program folder starts
// with. No pair is shipped: each folder gets a fresh random one, so no two installations
// share a private key. The first run gives the pair the user's name and enciphers its
// private key under the master password.

class TString;

inline constexpr char16_t SAMPLE_BKEY[] = u"Ntru.bkey";
inline constexpr char16_t SAMPLE_VKEY[] = u"Ntru.vkey";

// Makes a fresh random pair as SAMPLE_BKEY and SAMPLE_VKEY in the folder, both readable by
// the owner alone. 'Y' made; 'E' refused, nothing written, because either file exists (a
// new pair over one in use would lose what was encrypted to it); 'X' failed, with the
// reason in error and neither file left behind.
char make_sample_pair(const TString& folder, TString& error);

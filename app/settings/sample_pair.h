#pragma once

// The sample key pair: the public and private key files that every program folder starts
// with, made fresh for each folder so that no two installations share a private key.

inline constexpr char16_t SAMPLE_BKEY[] = u"Ntru.bkey";
inline constexpr char16_t SAMPLE_VKEY[] = u"Ntru.vkey";

#pragma once

// A public key file is checked before anything is encrypted to it: a key damaged on disk
// still reads as two polynomials more often than not, and a container made with it opens
// with no private key at all, so the data would be lost once the original is erased.
//
// What every public key of this program satisfies: two polynomials h1 and h2, each a
// header and a body of a modulo-q method ('D', 'E', 'H' or 'I'), nothing after them; one
// ring order N and one modulus q for both; every index below N; every coefficient a
// residue of q; neither polynomial zero. And h = (small polynomial) / f with small
// polynomials that each hold one more +1 than -1, so h1 and h2 each sum to 1 modulo q:
// a changed coefficient breaks that sum whatever its new value.

class TDiskFile;
class TPolynomial;
class TString;

enum class TKeyFault { none, unreadable, layout, ring, coefficient, sum };

// Reads both polynomials from an open file, or from the memory block when it is closed,
// and checks them.
TKeyFault check_public_source(TPolynomial& h1, TPolynomial& h2, TDiskFile& source);
// Reads both polynomials of the file and checks them; none when the key can be used.
TKeyFault read_checked_public(TPolynomial& h1, TPolynomial& h2, const char16_t* path);
// The same for the key of a public-key encryption; on a refusal err receives the text the
// user sees, which names the file and says that nothing was encrypted.
bool public_key_usable(const TString& path, TString& err);

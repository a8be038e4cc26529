#pragma once

// The key block of public-key containers: the file key enciphered under a public key. The
// key wrap itself is a separate module; these are the container's two calls into it.

class TString;
class TDiskFile;

// Writes the key block; the number of bytes written, below 1 on failure.
int append_key_block(TString& file_key, TDiskFile& out, TString& public_key_path);
// Opens the key block with the private key held in memory and gives back the file key;
// 'Y', or the letter of what went wrong.
char read_key_block(TDiskFile& in, TString& file_key);

#pragma once

// The key block of public-key containers: the file key enciphered under a public key. The
// key wrap itself is a separate module; these are the container's two calls into it.

class TString;
class TDiskFile;

// Writes the key block; the number of bytes written, below 1 on failure.
int append_key_block(TString& file_key, TDiskFile& out, TString& public_key_path);
// Reads the key block and recovers the file key with the private key in the memory block;
// 'Y' on success, another letter naming the failure.
char read_key_block(TDiskFile& in, TString& file_key);

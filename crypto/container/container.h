#pragma once

// The encrypted file container (.zve): a file or a whole folder enciphered under one file
// key, with the source's path stored enciphered in front of the body. Layout (version 1):
//   header (3 bytes)  "1", type letter, packing letter (see crypto/format/header.h)
//   [key block and second header, public-key files only]
//   stored name       the source path, escaped over url_charS, enciphered with salt, then a 0
//   body              runs of up to 32,768 content bytes, each enciphered by itself; the first
//                     run has the marker "A" in front, and a content that is not packed and
//                     shorter than 32,764 bytes carries a 3-byte keyed checksum behind it
// Private-key containers (names holding "_vkey.zve") are keyed with the master password,
// never packed and carry no marker. Version 0 files have no stored name.
//
// Nothing is lost on failure: output is written under a work name in its folder and moved
// into place only when complete, an existing file is replaced only after the user agreed,
// the source (or the container) is erased only after that, and plain text written by a
// failed run is erased.

class TString;
class TDiskFile;

// What a wrong key, or a container too damaged to tell it from one, is told with.
inline constexpr const char16_t* WRONG_KEY_TEXT = u"The key is not correct, or the encrypted file is damaged";

// Private-key containers are told by their name ("_vkey.zve").
bool is_private_container(const TString& path);

// Longest stored name (in enciphered characters) that a reader accepts.
inline constexpr int MAX_STORED_NAME = 2500;

// Enciphers the file or folder `from` into a container. `type` says how:
//   'S'  under the secret key `key` (an empty key: under a random file key, handed back)
//   'A'  under a random file key wrapped for the public key whose file is at `key`
//   's', 'a'  the same, and the container gets a random name instead of the source's
//   'V'  the private key held in the memory block, under `key` (the master password); `from`
//        names the key file, which is neither read nor erased
//   'v'  the private key file `from`, under `key` (the master password)
// The container goes into to_folder (empty: beside the source), named as the source with the
// suffix ".zve". silent: an existing container is replaced without asking. stored: the name
// to store instead of the source's path; a source of another name takes its last part for the
// run, and gets its own name back only when the run fails. keep: the source stays; otherwise
// it is erased once the container is in place. On success `from` is the container's path and
// `key` the file key; when the user declines to replace an existing container, `from` is its
// path, `key` is empty and the result false.
//
// Of a folder, only what its archive holds is erased afterwards. When something stays (a link,
// a FIFO, a file that changed meanwhile, a file that could not be erased), the container is
// still the result: with stays given, the run succeeds and stays names what is left, a line
// each; without it the run reports "Cannot erase the original file" (with the same lines for
// a folder).
bool encrypt_file(TString& to_folder, TString& from, TString& key, char type, bool keep, TString& err, bool silent,
                  TString* stored, TString* stays = nullptr);
// Deciphers the container `enc_path` into to_folder (empty: beside the container), under the
// secret key `key`, or for a public-key container under the private key (`key` may name a
// private-key container, which is opened first). keep: the container stays; otherwise it is
// erased once the output is in place. stored_out gets the stored name (version 1). On success
// `enc_path` is the output's path and `key` the file key; when the user declines to replace an
// existing output, `enc_path` is its path, `key` is empty and the result false. A private-key
// container is deciphered into the memory block only; nothing is written.
bool decrypt_file(TString& to_folder, TString& enc_path, TString& key, bool keep, TString& err, TString* stored_out);
// Reads the headers and the stored name of the container open in `in`: the file key (the
// key, or unwrapped from the key block), whether the container has a random name or holds a
// folder, the packing letter ('C' the content is a ZIP archive, 'U' it is the file itself),
// whether the first run carries a checksum, and the stored name (empty in version 0).
// The version ('1' or '0') or '?'; leaves the file at the body.
char start_decrypt(TDiskFile& in, TString& name, TString& key, TString& file_key, bool& random_name, bool& folder,
                   char& packing, bool& checksum, TString& err);
bool get_original(TString& name, TString& enc_path, TString& key, TString& err);
// 'A' or 'S' from the first header, '?' when it cannot be read.
char get_etype(TString& path, bool& random_name, bool& is_file);
bool encrypt_private(TString& path, TString& err);
bool encrypt_ff_name(TString& out, TString& path, TString& key, TString& err, bool zve);
// Developer instruments, called from nowhere in the program.
// Writes the block_leN bytes of the memory block to the file `name`, 0600 (it holds clear
// content or a key); false when the block's length is out of range or the file cannot be
// written whole.
bool save_block(const char16_t* name);
// The byte cipher under `key` enciphers 158 bytes drawn from the bank and deciphers them
// again: true when all come back, shown in a test box as "Same", else as
// "byte1[i] = x & byte2[i] = y" for the first difference; false when the key keys nothing.
bool test_sym(TString& key);

#pragma once

// Compressed files (".zvc"): the pattern compression run over a whole file, with byte ids
// instead of characters. /docs/data.bin becomes /docs/data_bin.zvc and back. Layout:
//   4 bytes   the method letters (type, choose, better, literal method 'A' or 'F')
//   index     per pattern in id order its length byte (2..10) and its bytes; then byte 1
//   body      tokens to the end of the file:
//               1..236             a one-byte id
//               237..240, c        id 237 + (b - 237) * 256 + c
//               literal 'A': b in 241..255, then b - 240 plain bytes (1..15)
//               literal 'F': b in 241..255 and c, then (b - 241) * 256 + c plain bytes (1..3,839)
// A run longer than a token can carry is written as several runs, so every run reads back.
//
// The results of the by-name calls replace nothing until they are complete and checked: a
// compressed file is expanded again and compared with its source before it is moved into
// place, and only then may the source go.

#include <cstdint>

class TString;
class TDiskFile;

// What the file compressor needs of a progress bar: a position from 0 to 100.
class TProgressTarget {
public:
    virtual ~TProgressTarget() = default;
    virtual void SetPosition(int percent) = 0;
};

inline constexpr int FILE_P1MAX = 236;
inline constexpr int FILE_P2MAX = 1260;
inline constexpr int FILE_MAX_W = 10;
inline constexpr int FIRST_RUN_BYTE = 241;
inline constexpr int MAX_SHORT_RUN = 15;  // literal method 'A'
inline constexpr int MAX_LONG_RUN = 3839; // literal method 'F': bytes 255, 255
inline constexpr int CMP_PIECE = 16384;   // pieces compared by file_cmp
// One whole block written as literal runs, with every run byte.
inline constexpr int CB_BUFFER_SIZE = 32768 + 32768 / MAX_SHORT_RUN + 16;

extern unsigned char cb_buffeR[CB_BUFFER_SIZE];
extern unsigned char id_buffeR[3];
extern TString cmp_msG;
extern unsigned char buffeR1[CMP_PIECE];
extern unsigned char buffeR2[CMP_PIECE];

// ---- by name

// 'Y' compressed (*saved >= 1), '>' written but not smaller, or nothing written because no
// index could be built or the method letters cannot write a readable body; 'E' failure
// (missing source, refused overwrite, unreadable source, unwritable result). The type byte
// 1 selects the letters 'A', 'B', 'A'; any other keeps the current letters. With erase the
// source is deleted, but only once a result file is in place and expands under the
// source's own name; otherwise the user is told that it is kept.
char compress_file(const char16_t* path, char type, int* saved, TProgressTarget* bar, bool erase);
// Expands path into the name it was made from. With compare named, the expansion is also
// checked byte by byte against that file (a developer check): a file that cannot be opened,
// or any difference, fails. Nothing is replaced unless the whole file expanded.
bool decompress_file(const char16_t* path, const char16_t* compare);

// ---- the steps

// The index build for a file: blocks of 32,768 bytes from its start.
bool create_index(TDiskFile& file, TProgressTarget* bar);
// Every position counts a candidate only for files under 62 blocks.
bool all_positions(int file_size);
// The body coder: 'Y' smaller, '>' not smaller, 'E' failure. saved = size of in - size of out.
char compress_file(TDiskFile& in, TDiskFile& out, int& saved, TProgressTarget* bar);
// The body decoder (the index already read); fails at once when out is not at its start.
bool decompress_file(TDiskFile& in, TDiskFile& out, const char16_t* compare);
bool save_cf_header(TDiskFile& f);
bool read_cf_header(TDiskFile& f);

// Writes id as one byte or two and sets n to how many; false for an id < 0 or > P2MAX.
bool compress_id(unsigned char* out, int& n, int id);
// The next token: 'Y' (a run when run > 0, else id), 'X' end of file, 'E' cut in two.
char get_id(TDiskFile& f, int& id, int& run);
// A literal run in the current literal method; the bytes written.
int save_as_is(unsigned char* out, const unsigned char* in, int n);
void copy_bytes(unsigned char* out, int& opos, const unsigned char* in, int& ipos, int id, int n);
// With a bar: its position becomes done * 100 / total (100 when total is not positive).
void show_progress(TProgressTarget* bar, int done, int total);

// ---- developer comparisons

// Compares the next n bytes of orig with data; the log cmp_msG names positions, ids and
// lengths, never the bytes.
bool file_same(TDiskFile& orig, const unsigned char* data, int id, int n);
// 'X' cannot open, '1' a longer, '2' b longer, 'E' reads differ in length, 'D' a byte
// differs, 'S' same. a of "Buffer" is the engine's memory block. Shown only with a note.
char file_cmp(const char16_t* a, const char16_t* b, const char* note);

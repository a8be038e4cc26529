#pragma once

// A base-64 reader (the RFC 4648 alphabet) and a quick score of how varied a text file's
// characters are. Both belong to the settings scrambler.

class TString;
class TDiskFile;

// Value of one base-64 digit ("=" counts 0); 99 for any other character, reported.
int decode64(char c);
// Decodes the next group of four digits from pos, skipping white space. 'Y' a group was
// read, 'E' the text ended before the group's first digit, '?' a character is no digit.
// The group's bytes are appended up to its first zero byte.
int decode64str(TString& out, TString& in, int& pos);
// Appends the bytes of a whole base-64 text; false for an empty text or a bad character.
bool base64_decode(TString& out, TString& in);

// '0' digit, 'A' upper-case letter, 'a' lower-case letter, ' ' tab, line feed or blank,
// '+' anything else.
int char_type(char c);
// How often the kind of character changes in the first 2,000 non-blank characters of a
// text file, from 0 up (0.5 when the file is not open or too short to tell; 0.0 for a file
// that starts with a "*VERSION" line). The file is rewound afterwards.
float entropy(TDiskFile& file);

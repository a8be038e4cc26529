#pragma once

// The wizard's own longer texts: the agreement, and what the user is told about package
// files that cannot be installed.

// The user agreement, with its own line breaks (the memo does not wrap it).
extern const char16_t* const AGREEMENT_TEXT;
// Follows "Missing file: <entry> (File# n)"; its placeholders are the seller's.
extern const char16_t* const MISSING_FILE_ADVICE;
// A one-folder package whose manifest names nothing to install here.
extern const char16_t* const NOTHING_TO_COPY;

#pragma once

// Reading the items of a conversion text one token at a time.

class TString;

// The token that starts just behind `position` and ends before the next of the
// delimiters or the text's end; `position` is left on that delimiter or end. False, with
// an empty token, when `position` already stands on the end or the token would be empty.
// Start with position -1.
bool next_token(TString& token, const char* text, int& position, const char* delimiters);

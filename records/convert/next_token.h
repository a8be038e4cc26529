#pragma once

// Reading the items of a conversion text one token at a time.

class TString;

// Takes the characters after `position` up to the next delimiter (or the end) as token and
// moves `position` onto whatever stopped it. Gives false and an empty token at the end of
// the text, or when two delimiters meet.
// Start with position -1.
bool next_token(TString& token, const char* text, int& position, const char* delimiters);

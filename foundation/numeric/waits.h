#pragma once

// Waits that keep the user interface still, and the console prompts the system does not
// offer.

// Waits `ms` milliseconds without letting window messages run.
void delay(int ms);

// Console input is not offered: both answer the escape character (27) at once.
int get_char(int timeout, char16_t deflt);
int get_yn(const char16_t* prompt);

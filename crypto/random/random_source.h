#pragma once

// Fresh entropy for the generator bank: hexadecimal digits from the random-number service on
// the maker's web server, else the 28 digits of timer jitter that the main form's entropy
// timer collects, else (for a caller that cannot wait) the bank's own keys.

#include <string>

class TString;

// 28 lower-case hexadecimal digits of timer jitter and a NUL, written by the entropy timer;
// rng_nexT counts the digits stored so far (0..28). Taking the digits sets it back to 0, and
// the timer then collects a new set.
extern char rng_timeR[29];
extern int rng_nexT;

// Where the host (with an optional ":port") of the random-number service is kept in the
// per-user settings store, beside the questionnaire's.
extern const char* const RANDOM_HOST_KEY;
extern const char* const RANDOM_HOST_NAME;
// The host as set; empty when unset or when it holds anything but a host name, an address
// and a port. Empty: no request is made and the timer digits are used.
std::string random_service_host();

// Keys the bank from fresh entropy. Without the service, no_wait falls back on the bank's own
// keys (telling the user "Using default RNG"); otherwise it lets messages run until the timer
// digits are complete.
void new_rng(bool no_wait);

// Asks the service for an even, randomly chosen count of 28..70 hex digits; true only when
// out got all of them.
bool get_web_random(TString& out);

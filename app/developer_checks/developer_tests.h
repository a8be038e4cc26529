#pragma once

// Checks a developer runs by hand from a debugger or a test build; nothing in the program
// calls them. They print into the test box (visible only when the build is in its test
// mode) or straight onto the main window.

class TEdit;
class TPolynomial;
class TString;
class TZVMainForm;

// The generator bank keyed from a hex text and from a password, generator by generator.
void test_code();
// The polynomial typed into the box as terms ("3x^2 - x + 5"; letters taken as upper case,
// blanks ignored); false when the text is not a polynomial.
bool get_poly(TPolynomial& p, TEdit* box);
// The public-key round trip under the sample pair of the working folder, after re-keying
// the generator from fresh entropy: a ".txt" file as a text block (read back with blanks and
// line breaks put into it), any other file as a file, whose source waits as
// "<name>-orig.<ext>" for the comparison. The report gives both times in ms and "Same" or
// "Diff"; false, with nothing touched, when the source cannot be read or "-orig" exists.
bool test_enc_dec(TString& path, TString* report = nullptr);
// The pattern compression of a text file: "<name>-scrub.txt" holds the scrubbed text and
// "<name>-comp.txt" its compressed form; the report is also handed back.
bool test_compression(TString& path, TString* report = nullptr);
// Reads "<name>-comp.txt" back, writes the restored text to "<name>-scrub1.txt" and tells
// whether it equals the original.
bool test_decompress(TString& path, TString* report = nullptr);
// A picture of how evenly random values fall, painted on the main window: mode 1 the counts
// of the distribution test, mode 2 the drawn numbers, any other the timer-jitter digits.
// Draws on the window's canvas, so it belongs in a paint.
void DisplayGraph(TZVMainForm& form, int mode);

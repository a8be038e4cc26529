// The leak checker of the sanitizer build reads these. Fontconfig keeps a cache it
// allocates once for the process and never frees; the toolkit's font look-ups reach it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

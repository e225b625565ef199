// Under LeakSanitizer the test program ignores what the system libraries under Qt keep until exit
// (the font cache, the session bus); the same list as lsan.supp beside this file.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus-1\n"; }

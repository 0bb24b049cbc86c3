// fontconfig keeps what it parses when first asked (its configuration and font
// caches) in places the leak checker cannot follow, so it looks lost at exit:
// with a display to find fonts for, every test program that draws text would
// report it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

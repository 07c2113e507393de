// Leak-checker suppressions for this test binary only, read by the sanitizer runtime at start-up.
// Qt, fontconfig and the offscreen platform keep process-wide caches (fonts, glyphs, the platform
// plugin) to the end of the process. Only allocations made inside those libraries are named, so a
// leak in our own code is still reported; other binaries keep the full leak check.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libqoffscreen.so\n"
           "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n"
           "leak:libglib-2.0.so\n";
}

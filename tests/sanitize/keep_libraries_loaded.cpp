// Sanitizer build only: no library is ever unloaded. The GL driver is loaded when a context
// is made and unloaded when it goes; a leak it made is then reported at exit from "<unknown
// module>", which no suppression can name. Kept loaded, the driver's own leaks carry its
// name (gl-driver.supp suppresses those) and a leak of ours still shows with its stack.
extern "C" int dlclose(void*) { return 0; }

/* A small DLL for the DLL-module tests: two procedures exported by name and
   by ordinal (tdtestmod.def) and a few resources (tdtestmod.rc). */
__declspec(dllexport) int TdAnswer(void) { return 42; }
__declspec(dllexport) int TdTwice(int x) { return 2 * x; }

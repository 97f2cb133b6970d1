/* A program that calls a C runtime function which msvcrt.dll has only since Windows 8. Linked
   against msvcr120 it imports that later runtime; linked against an import library of msvcrt.dll
   that names the function (msvcrt-windows8.def, as a newer mingw-w64 might ship), it imports it
   from msvcrt.dll. Declared here: the headers offer it only to programs of the later runtimes. */
typedef unsigned short wide;
double __cdecl _wcstod_l(const wide* text, wide** end, void* locale);

int __stdcall WinMain(void* instance, void* previous, char* command, int show) {
  static const wide one[] = {'1', 0};
  (void)instance, (void)previous, (void)command, (void)show;
  return (int)_wcstod_l(one, 0, 0);
}

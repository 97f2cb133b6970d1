// Compiled by clang in the fuzz targets' tree, whose narrow literals stay UTF-8: the texts made
// GBK by the compiler are the bytes the program's compiler makes, or this tree does not build
// (the static assertions of the cases).
#include "tests/gbk_literal_cases.h"

// The program's version, for its version resource (app.rc), which the resource compiler reads.
#pragma once

#define PRICELIST_VERSION_NUMBERS 1, 0, 0, 0
#define PRICELIST_VERSION_TEXT "1.0.0.0"

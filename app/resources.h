// Resource ids of the program (app.rc), shared with the C++ code. The resource compiler reads it
// too, so it holds only defines.
#pragma once

#define PRICELIST_ICON 1
// The pages the program ships, each file of a page a resource of its own (RCDATA).
#define PRICELIST_TUTORIAL_HTML 101
#define PRICELIST_TUTORIAL_WINDOW_PNG 102
#define PRICELIST_TUTORIAL_BUILT_PNG 103
#define PRICELIST_TUTORIAL_FOLDER_PNG 104
#define PRICELIST_TUTORIAL_WRITER_PNG 105
#define PRICELIST_TUTORIAL_BROWSER_PNG 106
#define PRICELIST_TUTORIAL_MAXIMISED_PNG 107
#define PRICELIST_TUTORIAL_COPIED_PNG 108
#define PRICELIST_TUTORIAL_PICTURES_PNG 109
#define PRICELIST_TUTORIAL_LIST_PICTURE_PNG 110
#define PRICELIST_ABOUT_HTML 111

// The application's name, for captions: a header of its own, so that the prompts and windows that
// show it need nothing else of the application object.
#pragma once

#include <QString>

// The application's name: the executable's file name without its extension. It is the caption of
// every message box of the program.
QString AppName();

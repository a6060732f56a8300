/*
 * Supplies the program's entry point, which creates and runs the application object.
 */
#include "recorder/Corvane2App.h"

wxIMPLEMENT_APP(CCorvane2App);

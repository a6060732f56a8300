#include "recorder/app/Corvane2App.h"

wxIMPLEMENT_APP(CCorvane2App);

// The program's entry point: the toolkit creates MainApp and runs it.
#include "MainApp.h"

wxIMPLEMENT_APP(MainApp);

// Application state shared by the main menu and the operations it starts.
#include "app/zfvars.h"

std::string ConfigFilePath;
bool TickWhileWaiting = false;

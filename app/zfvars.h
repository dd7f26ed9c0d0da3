// Application state shared by the main menu and the operations it starts.
#ifndef ZENTAFLUX_APP_ZFVARS_H_
#define ZENTAFLUX_APP_ZFVARS_H_

#include <string>

// The configuration file, as resolved at start-up (the system's bytes); main-menu key M saves
// to it again.
extern std::string ConfigFilePath;

// Whether the converter's wait ticks: off at start, switched by SPACE while the converter runs,
// kept from one conversion to the next.
extern bool TickWhileWaiting;

#endif  // ZENTAFLUX_APP_ZFVARS_H_

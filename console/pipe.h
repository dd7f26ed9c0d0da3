// Whether a program is running, and starting a program hidden with its standard handles away
// from ours.
#ifndef ZENTAFLUX_CONSOLE_PIPE_H_
#define ZENTAFLUX_CONSOLE_PIPE_H_

#include <string>
#include <vector>

// True when any process of the machine runs the program `exe`: its file name or its full path,
// compared in upper case (a to z), a trailing ".EXE" on either side ignored. Ended processes
// not yet collected do not count.
bool IsProcessRunning(const std::string& exe);

// Starts argv[0] with its arguments (never through a shell), hidden, its standard handles on
// the null device; does not wait. True when the program was started.
bool StartRedirectedProcess(const std::vector<std::string>& argv);

#endif  // ZENTAFLUX_CONSOLE_PIPE_H_

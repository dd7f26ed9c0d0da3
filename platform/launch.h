// Starting a program that lives on by itself: a browser or a viewer opening what the user
// asked for, which the program neither waits for nor stops.
#ifndef ZENTAFLUX_PLATFORM_LAUNCH_H_
#define ZENTAFLUX_PLATFORM_LAUNCH_H_

#include <string>
#include <vector>

namespace platform {

// Where a program name is looked for, as execvp does, in the system's bytes: the name itself
// when it holds a "/", else the name in each folder of PATH in turn (an empty entry is the
// current folder; without PATH, /bin then /usr/bin).
std::vector<std::string> ProgramCandidates(const std::string& name_on_disk);
// The file a program name stands for: the name itself when it holds a separator, else the
// first file of that name in PATH; empty when that is no executable file.
std::string FindProgram(const std::string& name);
// Whether the file exists and may be executed.
bool IsExecutableFile(const std::string& path_cp1252);
// Starts argv[0] with the arguments (never through a shell), standard handles on /dev/null,
// in a session of its own and as no child of ours: nothing waits for it, and the system
// collects it when it ends. False when the program cannot be found or started.
bool LaunchProgram(const std::vector<std::string>& argv);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_LAUNCH_H_

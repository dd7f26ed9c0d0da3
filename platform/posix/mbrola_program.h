// Settings of the posix MBROLA backend, which runs the mbrola program once per text behind the
// library's entry points.
#ifndef ZENTAFLUX_PLATFORM_POSIX_MBROLA_PROGRAM_H_
#define ZENTAFLUX_PLATFORM_POSIX_MBROLA_PROGRAM_H_

#include <string>

#include "platform/mbrola.h"

namespace platform {

// The MBROLA library of this backend; the programs install it with SetMbrola.
MbrolaLibrary& MbrolaProgram();

// The program that synthesizes; /usr/bin/mbrola unless changed (tests point it elsewhere).
void SetMbrolaProgramPath(const std::string& path);
// Milliseconds without any progress after which a synthesis process is killed (default 20000).
void SetMbrolaProgramTimeout(int milliseconds);
// What the last synthesis process wrote to its standard error (warnings about unknown pairs).
std::string MbrolaProgramMessages();

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_POSIX_MBROLA_PROGRAM_H_

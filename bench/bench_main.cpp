// The main of every benchmark program: the posix system services and the mbrola program are
// installed, as the program has them, before the benchmarks run.
#include <benchmark/benchmark.h>

#include "platform/posix/mbrola_program.h"
#include "platform/posix/posix_system.h"

int main(int argc, char** argv) {
  static platform::PosixSystem system;
  platform::SetSystem(&system);
  platform::SetMbrola(&platform::MbrolaProgram());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

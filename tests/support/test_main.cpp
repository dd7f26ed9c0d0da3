// The main of every test program: the fake system services are installed before any test
// runs, so that no test reads the real registry stand-in, program path or process table unless
// it installs the posix backend itself. Files and folders are the real ones.
#include <gtest/gtest.h>

#include "platform/fake/fake_system.h"
#include "platform/posix/posix_system.h"

int main(int argc, char** argv) {
  static platform::PosixSystem files;
  static platform::FakeSystem system(&files);
  platform::SetSystem(&system);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

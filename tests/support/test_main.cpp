// The main of every test program: the fake system services are installed before any test
// runs, so that no test reads the real registry stand-in or program path unless it installs
// the posix backend itself. Files, folders and processes are the real ones (FakeSystem).
#include <gtest/gtest.h>

#include "platform/fake/fake_system.h"
#include "platform/posix/posix_system.h"

int main(int argc, char** argv) {
  static platform::PosixSystem real;
  static platform::FakeSystem system(&real);
  platform::SetSystem(&system);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

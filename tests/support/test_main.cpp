// The main of every test program: the fake system services are installed before any test
// runs, so that no test reads the real registry stand-in, program path or process table unless
// it installs the posix backend itself.
#include <gtest/gtest.h>

#include "platform/fake/fake_system.h"

int main(int argc, char** argv) {
  static platform::FakeSystem system;
  platform::SetSystem(&system);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

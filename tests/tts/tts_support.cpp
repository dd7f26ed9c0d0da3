/*
 * Gives the speech tests their data folder, file names built from the running test's name, and one
 * message list that lasts for the whole process.
 */
#include "tests/tts/tts_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_support.h"

namespace tts_test {

std::string DataFolder() {
  const char* stage = std::getenv("ZF_STAGE_DIR");
  return std::string(stage != nullptr ? stage : "build/stage") + "/share/zentaflux/corvatts/";
}

std::string TempPath(const std::string& name) {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, so the prefix falls back to "tts".
  const std::string prefix =
      test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "tts";
  return zftest::ScratchPath(prefix + "." + name);
}

std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

void RecordMessage(const std::string& text) { Messages().push_back(text); }

}  // namespace tts_test

// The program's end: its handlers run step by step (the programs stopped, then the files
// removed, then the units closed), whatever order they were registered in, and each once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {
namespace {

std::vector<std::string> g_ran;
void StopFirst() { g_ran.push_back("stop 1"); }
void StopSecond() { g_ran.push_back("stop 2"); }
void RemoveFiles() { g_ran.push_back("remove"); }
void CloseFirst() { g_ran.push_back("close 1"); }
void CloseSecond() { g_ran.push_back("close 2"); }

int HaltCode(int code) {
  try {
    Halt(code);
  } catch (const HaltRequested& halt) {
    return halt.exit_code;
  }
  return -1;
}

TEST(HaltTest, TheStepsRunInTheirOrderNewestFirstWithinAStepAndOnce) {
  SetHaltThrows(true);
  g_ran.clear();
  AddEndHandler(&CloseFirst);
  AddEndHandler(&RemoveFiles, EndStep::kRemoveFiles);
  AddEndHandler(&StopFirst, EndStep::kStopPrograms);
  AddEndHandler(&CloseSecond, EndStep::kCloseUnits);
  AddEndHandler(&StopSecond, EndStep::kStopPrograms);
  EXPECT_EQ(HaltCode(3), 3);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"stop 2", "stop 1", "remove", "close 2", "close 1"}));

  // A step run ahead of the end (the window's close stops the programs first) is not run again.
  g_ran.clear();
  AddEndHandler(&StopFirst, EndStep::kStopPrograms);
  AddEndHandler(&RemoveFiles, EndStep::kRemoveFiles);
  RunEndHandlers(EndStep::kStopPrograms);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"stop 1"}));
  EXPECT_EQ(HaltCode(0), 0);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"stop 1", "remove"}));
  SetHaltThrows(false);
}

}  // namespace
}  // namespace platform

// Shared by the engine's tests: the staged data, files of their own, and the prosody messages.
#ifndef ZENTAFLUX_TESTS_TTS_TTS_SUPPORT_H_
#define ZENTAFLUX_TESTS_TTS_TTS_SUPPORT_H_

#include <string>
#include <vector>

namespace tts_test {

// The staged data folder (ZF_STAGE_DIR/share/zentaflux/corvatts/).
std::string DataFolder();
// A file name of its own for the running test, removed with the test program's end.
std::string TempPath(const std::string& name);
// Prosody messages shown since the last reset.
std::vector<std::string>& Messages();
void RecordMessage(const std::string& text);

}  // namespace tts_test

#endif  // ZENTAFLUX_TESTS_TTS_TTS_SUPPORT_H_

// Shared by the fuzz targets: the program's fake devices installed once (window, sound device
// finishing every block at once, clock that never sleeps, system services), files written from
// the input, and the input cut into the parts a target needs.
#ifndef ZENTAFLUX_FUZZ_FUZZ_SUPPORT_H_
#define ZENTAFLUX_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zffuzz {

// Installs the fakes, starts the console and the wave output, points the settings homes at a
// folder of this process; done once however often it is called.
void SetUpFakeProgram();
// A folder of this process's own, removed at its end.
const std::string& WorkFolder();
// Writes `bytes` to WorkFolder()/name and returns the path.
std::string WriteFile(const std::string& name, std::string_view bytes);
// The input cut at each line "#~#" (the marker with its line end) into `count` parts; parts
// the input lacks are empty, and the last part takes the rest.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t count);
// The built program's data (the stage's share/zentaflux/<name>), from ZF_STAGE_DIR when set.
std::string StagedData(const std::string& name);

}  // namespace zffuzz

#endif  // ZENTAFLUX_FUZZ_FUZZ_SUPPORT_H_

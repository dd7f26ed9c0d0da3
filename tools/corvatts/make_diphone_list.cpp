// Writes the diphone list (portug.dfn) of an MBROLA voice: every pair of the br4 phoneme set
// that the voice really has. It sends one phoneme sequence that holds every ordered pair once
// (an Eulerian circuit of the complete graph) through MBROLA and leaves out the pairs it
// reports as unknown. Without MBROLA or the voice it lists every pair, so that the engine
// bridges nothing and the build still works.
// Usage: zf_make_diphone_list VOICE_FILE OUTPUT
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/posix/mbrola_program.h"
#include "tts/mbrola.h"

namespace {

const char* const kPhonemes[] = {"_",  "a",  "@", "an", "b",  "d", "e", "ee", "en", "f",
                                 "g",  "h",  "i", "in", "j",  "k", "l", "lh", "m",  "m2",
                                 "n",  "nh", "o", "on", "oo", "p", "r", "r2", "rr", "s",
                                 "s2", "t",  "u", "un", "v",  "w", "x", "y",  "z"};
constexpr int kCount = sizeof(kPhonemes) / sizeof(kPhonemes[0]);

// Hierholzer's walk over the complete directed graph with loops.
std::vector<int> EulerianCircuit() {
  std::vector<int> next(kCount, 0);
  std::vector<int> stack = {0};
  std::vector<int> path;
  while (!stack.empty()) {
    const int v = stack.back();
    if (next[v] < kCount) {
      stack.push_back(next[v]++);
    } else {
      path.push_back(v);
      stack.pop_back();
    }
  }
  return {path.rbegin(), path.rend()};
}

// The pairs MBROLA reported as unknown; false when it could not be asked.
bool AskUnknownPairs(const std::string& voice, std::set<std::string>& unknown) {
  if (!LoadMbrola()) return false;
  if (init_MBR(voice.c_str()) < 0) {
    UnloadMbrola();
    return false;
  }
  setNoError_MBR(1);
  reset_MBR();
  bool ok = true;
  for (int index : EulerianCircuit()) {
    const std::string line = std::string(kPhonemes[index]) + " 40\n";
    if (write_MBR(line.c_str()) < 0) ok = false;
    static short discard[16000];
    while (ok && read_MBR(discard, 16000) > 0) {
    }
  }
  flush_MBR();
  static short discard[16000];
  int n;
  while ((n = read_MBR(discard, 16000)) > 0) {
  }
  if (n < 0 || lastError_MBR() != 0) ok = false;
  const std::string messages = platform::MbrolaProgramMessages();
  size_t pos = 0;
  while ((pos = messages.find("Warning: ", pos)) != std::string::npos) {
    pos += 9;
    const size_t end = messages.find(' ', pos);
    if (end == std::string::npos) break;
    if (messages.compare(end, 9, " unknown,") == 0) unknown.insert(messages.substr(pos, end - pos));
    pos = end;
  }
  close_MBR();
  UnloadMbrola();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s VOICE_FILE OUTPUT\n", argv[0]);
    return 2;
  }
  platform::SetMbrola(&platform::MbrolaProgram());
  std::set<std::string> unknown;
  const bool asked = AskUnknownPairs(platform::Utf8ToCp1252(argv[1]), unknown);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << (asked ? "; Diphones of the MBROLA voice, as it reported them at build time.\n"
                : "; MBROLA or its voice was missing at build time: every pair is listed.\n");
  int listed = 0;
  for (const char* first : kPhonemes) {
    for (const char* second : kPhonemes) {
      const std::string pair = std::string(first) + "-" + second;
      if (unknown.count(pair) != 0) continue;
      out << pair << "\n";
      ++listed;
    }
  }
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  if (!asked)
    std::fprintf(stderr, "warning: MBROLA voice %s not usable; listed every pair\n", argv[1]);
  std::printf("%d diphones listed\n", listed);
  return 0;
}

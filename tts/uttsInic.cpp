/*
 * Parses the letter-to-phoneme rules into linked lists, one per first byte of the match text, so
 * that a caller scans only the rules for its current character. Loading frees the old lists before
 * it reads, and the lists own their nodes until FreeNrlRules deletes them. The combined loader
 * also fills the exceptions table.
 */
#include "tts/uttsInic.h"

#include <vector>

#include "tts/uttsExcessoes.h"
#include "tts/uttsPreproc.h"

namespace {

constexpr int kFirstBucket = 32;
constexpr int kLastBucket = 255;

NrlRule* g_first[kLastBucket + 1] = {};
NrlRule* g_last[kLastBucket + 1] = {};

}  // namespace

NrlRule ParseNrlRule(const std::string& line) {
  NrlRule rule;
  // For "C(H)A=X|" open is 1, close 3, equals 5 and bar 7, giving C, H, A and X. A missing
  // parenthesis or equals sign ends the parse early and leaves the later fields empty.
  const size_t open = line.find('(');
  if (open == std::string::npos) {
    rule.left_context = line.substr(0, 5);
    return rule;
  }
  rule.left_context = line.substr(0, std::min<size_t>(open, 5));
  const size_t close = line.find(')', open + 1);
  if (close == std::string::npos) {
    rule.match = line.substr(open + 1, 5);
    return rule;
  }
  rule.match = line.substr(open + 1, std::min<size_t>(close - open - 1, 5));
  const size_t equals = line.find('=', close + 1);
  if (equals == std::string::npos) {
    rule.right_context = line.substr(close + 1, 5);
    return rule;
  }
  rule.right_context = line.substr(close + 1, std::min<size_t>(equals - close - 1, 5));
  const size_t bar = line.find('|', equals + 1);
  const size_t end = bar == std::string::npos ? line.size() : bar;
  rule.phonemes = line.substr(equals + 1, std::min<size_t>(end - equals - 1, 20));
  return rule;
}

bool LoadNrlRules(const std::string& file_name) {
  FreeNrlRules();
  std::vector<std::string> lines;
  if (!ReadTextFileLines(file_name, lines)) return false;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == ';') continue;
    NrlRule parsed = ParseNrlRule(line);
    // A rule that matches nothing would belong to no bucket and never advance: skipped.
    if (parsed.match.empty()) continue;
    // Taken before parsed is moved from; unsigned, so accented letters index above 127 instead of
    // going negative.
    const auto first = static_cast<uint8_t>(parsed.match[0]);
    if (first < kFirstBucket) continue;
    auto* rule = new NrlRule(std::move(parsed));
    // Appending at the tail keeps the rules of a bucket in file order.
    if (g_last[first] != nullptr) {
      g_last[first]->next = rule;
    } else {
      g_first[first] = rule;
    }
    g_last[first] = rule;
  }
  return true;
}

void FreeNrlRules() {
  for (int b = kFirstBucket; b <= kLastBucket; ++b) {
    NrlRule* rule = g_first[b];
    while (rule != nullptr) {
      // Saved first, because the node is gone after the delete.
      NrlRule* next = rule->next;
      delete rule;
      rule = next;
    }
    g_first[b] = nullptr;
    g_last[b] = nullptr;
  }
}

const NrlRule* NrlBucket(char first) {
  const auto code = static_cast<uint8_t>(first);
  return code >= kFirstBucket ? g_first[code] : nullptr;
}

bool LoadPortugueseDatabase(const std::string& rules_file, const std::string& exceptions_file) {
  // Done first, so a failed rules load leaves no old exceptions behind.
  ClearExceptions();
  if (!LoadNrlRules(rules_file)) return false;
  return LoadExceptions(exceptions_file);
}

void FreePortugueseDatabase() { FreeNrlRules(); }

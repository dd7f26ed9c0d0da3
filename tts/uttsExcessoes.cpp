/*
 * Holds a table of word respellings in memory and finds entries by binary search. Loading replaces
 * the whole table, cuts each line into key and respelling, and sorts by key at the end; the lookup
 * relies on that order. The file's text is upper-cased on loading, so words must arrive in upper
 * case to match.
 */
#include "tts/uttsExcessoes.h"

#include <utility>
#include <vector>

#include "platform/cp1252.h"
#include "tts/uttsPreproc.h"

namespace {

struct ExceptionPair {
  std::string key;
  std::string respelling;
};

std::vector<ExceptionPair> g_pairs;

// Byte order, as unsigned characters.
int Compare(const std::string& a, const std::string& b) { return a.compare(b); }

}  // namespace

void ClearExceptions() { g_pairs.clear(); }
int ExceptionCount() { return static_cast<int>(g_pairs.size()); }

bool LoadExceptions(const std::string& file_name) {
  g_pairs.clear();
  std::vector<std::string> lines;
  if (!ReadTextFileLines(file_name, lines)) return false;
  for (const std::string& raw : lines) {
    if (static_cast<int>(g_pairs.size()) >= kMaxExceptions) break;
    // At most 255 characters are kept; the split needs room for the appended "|=|", so a
    // longer line is cut to 252 first.
    std::string line = platform::Cp1252UpperCase(raw.substr(0, 252));
    if (line.empty()) continue;
    line += "|=|";
    // The appended "|=|" makes both searches succeed: "casa=kaza" has become "CASA=KAZA|=|", so
    // equals is 4 and bar is 9, giving CASA and KAZA.
    const size_t equals = line.find('=');
    const size_t bar = line.find('|', equals + 1);
    g_pairs.push_back({line.substr(0, equals), line.substr(equals + 1, bar - equals - 1)});
  }
  SortAllExceptions();
  return true;
}

void SortExceptions(int first, int last) {
  int i = first;
  int j = last;
  // A copy, since the swaps below can move the pivot's entry; the index must be valid, so the
  // range may not be empty.
  const std::string pivot = g_pairs[static_cast<size_t>((first + last) / 2)].key;
  while (i <= j) {
    while (Compare(g_pairs[static_cast<size_t>(i)].key, pivot) < 0) ++i;
    while (Compare(g_pairs[static_cast<size_t>(j)].key, pivot) > 0) --j;
    if (i <= j) {
      std::swap(g_pairs[static_cast<size_t>(i)], g_pairs[static_cast<size_t>(j)]);
      ++i;
      --j;
    }
  }
  if (first < j) SortExceptions(first, j);
  if (i < last) SortExceptions(i, last);
}

void SortAllExceptions() {
  if (g_pairs.size() > 1) SortExceptions(0, static_cast<int>(g_pairs.size()) - 1);
}

void LookUpException(std::string& word) {
  std::string suffix;
  std::string stem = word;
  while (!stem.empty()) {
    size_t low = 0;
    size_t high = g_pairs.size();
    while (low < high) {
      const size_t mid = (low + high) / 2;
      const int c = Compare(g_pairs[mid].key, stem);
      if (c == 0) {
        word = g_pairs[mid].respelling + suffix;
        return;
      }
      if (c < 0) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    const char last = stem.back();
    if (last != 'S' && last != 'M') break;
    // Goes in front to keep the letters in order: with CASA=KAZA loaded, CASAS misses, then CASA
    // gives KAZA plus S.
    suffix.insert(suffix.begin(), last);
    stem.pop_back();
  }
}

#include "tts/uttsTonica.h"

#include <string_view>

#include "platform/cp1252.h"

namespace {

// Both sets are lower case: the word is lower-cased first.
bool IsAccentedVowel(char c) {
  return std::string_view("\xE0\xE1\xE2\xE3\xE9\xEA\xED\xF3\xF4\xF5\xFA").find(c) !=
         std::string_view::npos;
}

// w and y count as vowels here.
bool IsPlainVowel(char c) {
  return std::string_view("aeiouwy\xFC").find(c) != std::string_view::npos;
}

bool IsAeo(char c) { return c == 'a' || c == 'e' || c == 'o'; }

// An i between two vowels is a glide (praia, meio, joia, cuia): it cannot carry the stress. The
// u of gu and qu is no vowel (seguia).
bool IsGlideBetweenVowels(const std::string& word, int32_t p) {
  if (p < 2 || word[static_cast<size_t>(p - 1)] != 'i') return false;
  const char before = word[static_cast<size_t>(p - 2)];
  if (before == 'u') {
    return p < 3 ||
           (word[static_cast<size_t>(p - 3)] != 'g' && word[static_cast<size_t>(p - 3)] != 'q');
  }
  return IsAeo(before);
}

// An i after a vowel that a nasal coda follows (saindo, incluindo, bainha) is a vowel of its
// own, the one the stress falls on.
bool IsNasalHiatus(const std::string& word, int32_t p) {
  const auto at = [&](int32_t q) {
    return q >= 1 && q <= static_cast<int32_t>(word.size()) ? word[static_cast<size_t>(q - 1)]
                                                            : '\0';
  };
  if (at(p) != 'i' || !(IsAeo(at(p - 1)) || at(p - 1) == 'u')) return false;
  const char coda = at(p + 1);
  const char next = at(p + 2);
  if (coda == 'n' && next == 'h') return true;
  return (coda == 'n' || coda == 'm') && next != '\0' && !IsPlainVowel(next) &&
         !IsAccentedVowel(next) && next != 'h';
}

}  // namespace

int32_t FindStressedVowel(const std::string& upper_word) {
  const std::string word = platform::Cp1252LowerCase(upper_word);
  const auto length = static_cast<int32_t>(word.size());
  bool has_vowel = false;
  for (int32_t p = length; p >= 1; --p) {
    const char c = word[static_cast<size_t>(p - 1)];
    if (IsAccentedVowel(c)) return p;
    if (IsPlainVowel(c)) has_vowel = true;
  }
  if (!has_vowel) return 0;

  int32_t result = 0;
  int state = 0;
  for (int32_t p = length; p >= 1; --p) {
    const char c = word[static_cast<size_t>(p - 1)];
    switch (state) {
      case 0:  // word end
        if (IsAeo(c)) {
          result = p;
          state = 1;
        } else if (c == 'u') {
          result = p;
          state = 10;
        } else if (c == 'i') {
          result = p;
          state = 20;
        } else if (c == 's') {
        } else if (c == 'm') {
          state = 40;
        } else {
          state = 30;
        }
        break;
      case 1:  // after a final a, e or o
        if (c == 'u') {
          state = 4;
        } else if (IsPlainVowel(c)) {
          return IsGlideBetweenVowels(word, p) ? p - 1 : p;
        } else {
          state = 2;
        }
        break;
      case 2:  // looking for the vowel before
        if (IsAeo(c)) return p;
        if (IsNasalHiatus(word, p)) return p;
        if (c == 'i' || c == 'u') {
          result = p;
          state = 3;
        }
        break;
      case 3:  // after that i or u
        if (IsAeo(c)) return p;
        if (c == 'u') {
          state = 5;
        } else {
          return result;
        }
        break;
      case 4:  // u before a final a, e or o
        if (c == 'g' || c == 'q') {
          result = p + 2;
          state = 2;
        } else {
          return p + 1;
        }
        break;
      case 5:  // u before that i or u
        return (c == 'g' || c == 'q') ? p + 2 : p + 1;
      case 10:  // final u
        if (IsAeo(c) || c == 'i') return p;
        return result;
      case 20:  // final i
        if (IsAeo(c)) {
          result = p;
        } else if (c == 'u') {
          state = 21;
        } else {
          return result;
        }
        break;
      case 21:  // u before a final i
        return (c == 'g' || c == 'q') ? p + 2 : p + 1;
      case 30:  // final consonant
        if (IsPlainVowel(c)) return p;
        break;
      case 40:  // final m
        if (c == 'i' || c == 'o' || c == 'u') return p;
        if (c == 'a' || c == 'e') {
          result = p;
          state = 1;
        } else {
          state = 0;
        }
        break;
    }
  }
  return result;
}

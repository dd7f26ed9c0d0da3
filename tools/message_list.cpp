// The message file is a list of entries, each a kind word at the start of a line followed by
// words and quoted texts; a line that starts with a blank continues the entry above it.
#include "tools/message_list.h"

#include <fstream>
#include <set>

namespace {

// Reads the message file in two passes. The first splits each line into tokens and joins
// continuation lines to their entry, and the second parses each entry's tokens and rejects
// repeated identifiers. Helpers report problems without a position, and ReadMessageList adds the
// path and line number. The first problem ends the reading.
struct Token {
  std::string value;
  // Keeps a quoted "yes" or "said" apart from the bare keyword, which the checks in ParseEntry
  // rely on.
  bool quoted = false;
};

// Splits one line into words and quoted texts; false on an unclosed quote.
bool Tokenize(const std::string& line, std::vector<Token>& tokens) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      // Reached only where a token could start, so a # inside a word or a quoted text is kept: a#b
      // is one word.
      break;
    } else if (c == '"') {
      const size_t end = line.find('"', i + 1);
      // There is no escape for a quote, and a text must close on its own line.
      if (end == std::string::npos) return false;
      tokens.push_back({line.substr(i + 1, end - i - 1), true});
      i = end + 1;
    } else {
      size_t end = i;
      // Only a blank ends a word, so ab"c d" gives the two unquoted words ab"c and d".
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') {
        ++end;
      }
      tokens.push_back({line.substr(i, end - i), false});
      i = end;
    }
  }
  return true;
}

// RunMessages uses the identifier as a file name, and this set admits no dots or path separators.
bool ValidIdentifier(const std::string& id) {
  if (id.empty()) return false;
  for (char c : id) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// One entry from its tokens; an empty result is success.
std::string ParseEntry(const std::vector<Token>& t, MessageSource& entry) {
  if (t.empty() || t[0].quoted) return "an entry must begin with its kind";
  // Index of the first token after the fixed part; 2 already suits a chime, which has only kind
  // and identifier.
  size_t next = 2;
  if (t[0].value == "message") {
    entry.kind = MessageSource::kMessage;
    if (t.size() < 4 || t[2].quoted || (t[2].value != "yes" && t[2].value != "no") ||
        !t[3].quoted) {
      return "message IDENTIFIER yes|no \"TEXT\" expected";
    }
    entry.line_end = t[2].value == "yes";
    entry.text = t[3].value;
    next = 4;
  } else if (t[0].value == "recording") {
    entry.kind = MessageSource::kRecording;
    if (t.size() < 3 || !t[2].quoted) return "recording IDENTIFIER \"TEXT\" expected";
    entry.text = t[2].value;
    next = 3;
  } else if (t[0].value == "chime") {
    entry.kind = MessageSource::kChime;
  } else {
    return "unknown kind \"" + t[0].value + "\"";
  }
  if (t.size() < 2 || t[1].quoted || !ValidIdentifier(t[1].value)) return "bad identifier";
  entry.identifier = t[1].value;
  entry.said = entry.text;
  if (next < t.size()) {
    // For message A yes "Hi" said "Hello", next is 4 and the size 6, so exactly the pair remains.
    if (entry.kind == MessageSource::kChime || t.size() != next + 2 || t[next].quoted ||
        t[next].value != "said" || !t[next + 1].quoted) {
      return "only said \"SPOKEN\" may follow the text";
    }
    entry.said = t[next + 1].value;
  }
  // Tests the spoken text, so an empty said text fails even when the written one is not empty.
  if (entry.kind != MessageSource::kChime && entry.said.find_first_not_of(' ') == std::string::npos)
    return "nothing to say";
  return "";
}

}  // namespace

bool ReadMessageList(const std::string& path, std::vector<MessageSource>& list,
                     std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  // Gather each entry's tokens with the line it starts on.
  std::vector<std::pair<int, std::vector<Token>>> entries;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::vector<Token> tokens;
    if (!Tokenize(line, tokens)) {
      error = path + ":" + std::to_string(number) + ": unclosed quote";
      return false;
    }
    // Blank and comment-only lines do not end an entry; a continuation may follow them.
    if (tokens.empty()) continue;
    const bool continues = line[0] == ' ' || line[0] == '\t';
    if (continues) {
      if (entries.empty()) {
        error = path + ":" + std::to_string(number) + ": continuation without an entry";
        return false;
      }
      entries.back().second.insert(entries.back().second.end(), tokens.begin(), tokens.end());
    } else {
      entries.push_back({number, tokens});
    }
  }
  // Failures up to here leave the caller's list untouched; a later one leaves the entries parsed
  // before it.
  list.clear();
  std::set<std::string> seen;
  for (const auto& [at, tokens] : entries) {
    MessageSource entry;
    const std::string problem = ParseEntry(tokens, entry);
    // An identifier is recorded only once its entry parses, and all kinds share one set.
    if (problem.empty() && !seen.insert(entry.identifier).second) {
      error = path + ":" + std::to_string(at) + ": " + entry.identifier + " comes twice";
      return false;
    }
    if (!problem.empty()) {
      error = path + ":" + std::to_string(at) + ": " + problem;
      return false;
    }
    list.push_back(entry);
  }
  return true;
}

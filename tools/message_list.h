// Reading the application's message file (data/som/messages.txt): the message table's entries,
// the recordings without an entry and the chimes, each with what is written and what is said.
#ifndef ZENTAFLUX_TOOLS_MESSAGE_LIST_H_
#define ZENTAFLUX_TOOLS_MESSAGE_LIST_H_

#include <string>
#include <vector>

struct MessageSource {
  enum Kind { kMessage, kRecording, kChime };
  Kind kind = kMessage;
  std::string identifier;
  bool line_end = true;  // messages only
  std::string text;      // UTF-8, as written on the screen
  std::string said;      // UTF-8, what the recording says (the text unless the file says more)
};

// The entries in file order; false with `error` naming the line when the file cannot be read,
// an entry is malformed or an identifier comes twice.
bool ReadMessageList(const std::string& path, std::vector<MessageSource>& list, std::string& error);

#endif  // ZENTAFLUX_TOOLS_MESSAGE_LIST_H_

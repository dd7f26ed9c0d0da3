// The application's messages: a table of fixed prompts and reports by identifier, and the one
// operation that writes a message and lets the user hear it.
#ifndef ZENTAFLUX_APP_ZFMSG_H_
#define ZENTAFLUX_APP_ZFMSG_H_

#include <span>
#include <string>

struct MessageEntry {
  const char* identifier;
  bool line_end;     // written as a whole line; otherwise the line is left open
  const char* text;  // Windows-1252
};

// The table in lookup order (made at build time from data/som/messages.txt).
std::span<const MessageEntry> MessageTable();

// The entry of `identifier` (exact, case-sensitive), or nullptr.
const MessageEntry* FindMessage(const std::string& identifier);

// The text of a recording that has no table entry (a menu item such as ZFOP1), as the menu
// shows it; empty for an identifier the message file does not list so.
std::string RecordingText(const std::string& identifier);

// Writes the identifier's text (with or without a line end, as the table says), then plays the
// recording of that name from the sound folder, or speaks the text when there is none. An
// identifier the table lacks writes and speaks an invalid-message line instead.
void SayMessage(const std::string& identifier);

#endif  // ZENTAFLUX_APP_ZFMSG_H_

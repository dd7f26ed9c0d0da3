// The message table is compiled from the message file (zfmsg_table.inc, generated); the
// recordings of the same file lie in the sound folder under each identifier.
#include "app/zfmsg.h"

#include <iostream>

#include "speech/kxfala.h"

namespace {

// The generated table is included twice with the two macros swapped: here MESSAGE lines become
// entries and RECORDING lines vanish, and in kRecordings the reverse. Both macros need a
// definition at each include, and the #undef lines let the second pass redefine them.
constexpr MessageEntry kMessages[] = {
#define MESSAGE(identifier, line_end, text) {identifier, line_end, text},
#define RECORDING(identifier, text)
#include "zfmsg_table.inc"
#undef MESSAGE
#undef RECORDING
};

struct RecordingEntry {
  const char* identifier;
  const char* text;
};

constexpr RecordingEntry kRecordings[] = {
#define MESSAGE(identifier, line_end, text)
#define RECORDING(identifier, text) {identifier, text},
#include "zfmsg_table.inc"
#undef MESSAGE
#undef RECORDING
};

}  // namespace

std::span<const MessageEntry> MessageTable() { return kMessages; }

// Linear scan, so the first of two equal identifiers wins. The pointer leads into the constant
// table and is not to be freed.
const MessageEntry* FindMessage(const std::string& identifier) {
  for (const MessageEntry& entry : kMessages) {
    if (identifier == entry.identifier) return &entry;
  }
  return nullptr;
}

std::string RecordingText(const std::string& identifier) {
  for (const RecordingEntry& entry : kRecordings) {
    if (identifier == entry.identifier) return entry.text;
  }
  return {};
}

void SayMessage(const std::string& identifier) {
  std::string text;
  bool line_end = true;
  if (const MessageEntry* entry = FindMessage(identifier)) {
    text = entry->text;
    line_end = entry->line_end;
  } else {
    WriteLineAndSpeak("---> Mensagem inv\xE1lida: " + identifier + " ---");
  }
  std::cout << text;
  if (line_end) std::cout << "\r\n";
  // Flushed before any sound starts, so that a prompt left without a line end is on the screen
  // while it is heard.
  std::cout << std::flush;
  if (MessageWaveExists(identifier)) {
    PlayMessageWave(identifier);
  } else {
    SpeakText(text);
  }
}

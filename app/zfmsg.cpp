// The message table is compiled from the message file (zfmsg_table.inc, generated); the
// recordings of the same file lie in the sound folder under each identifier.
#include "app/zfmsg.h"

#include <iostream>

#include "speech/kxfala.h"

namespace {

constexpr MessageEntry kMessages[] = {
#include "zfmsg_table.inc"
};

}  // namespace

std::span<const MessageEntry> MessageTable() { return kMessages; }

const MessageEntry* FindMessage(const std::string& identifier) {
  for (const MessageEntry& entry : kMessages) {
    if (identifier == entry.identifier) return &entry;
  }
  return nullptr;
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
  std::cout << std::flush;
  if (MessageWaveExists(identifier)) {
    PlayMessageWave(identifier);
  } else {
    SpeakText(text);
  }
}

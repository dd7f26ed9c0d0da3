// The message table: compiled from the message file, every entry recorded, and SayMessage's
// writing and hearing.
#include <fstream>
#include <set>

#include "app/zfmsg.h"
#include "platform/cp1252.h"
#include "tests/app/app_fixture.h"
#include "tools/message_list.h"

namespace zf_test {
namespace {

// EXPECT_TRUE is used because the fatal ASSERT macros need a function that returns void. A read
// error therefore fails the calling test but does not stop it, and the caller goes on with
// whatever the list holds.
std::vector<MessageSource> MessageFile() {
  std::vector<MessageSource> list;
  std::string error;
  EXPECT_TRUE(ReadMessageList(ZF_SOURCE_DIR "/data/som/messages.txt", list, error)) << error;
  return list;
}

TEST(MessageTableTest, TheTableIsTheMessageFileInWindows1252) {
  const std::vector<MessageSource> file = MessageFile();
  std::vector<const MessageSource*> messages;
  for (const MessageSource& m : file) {
    // Recordings and chimes are left out, since only messages have a counterpart in the compiled
    // table. The pointers refer into file, which must stay unchanged while they are used.
    if (m.kind == MessageSource::kMessage) messages.push_back(&m);
  }
  const auto table = MessageTable();
  // The count is pinned, so adding or removing a message means changing it here too. Both size
  // checks are fatal because the loop indexes messages by the table's positions.
  ASSERT_EQ(table.size(), 70u);
  ASSERT_EQ(messages.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].identifier);
    EXPECT_EQ(table[i].identifier, messages[i]->identifier);
    EXPECT_EQ(table[i].line_end, messages[i]->line_end);
    // The file's text is converted first because the table holds one byte per character: "ã" is C3
    // A3 in UTF-8 but E3 in Windows-1252.
    EXPECT_EQ(table[i].text, platform::Utf8ToCp1252(messages[i]->text));
  }
  // Texts the program's screens and callers rely on, byte for byte.
  const struct {
    const char* identifier;
    bool line_end;
    // A hex escape takes in every hex digit after it, so a literal must be split where the next
    // letter is one, as between "\xED" and "dia".
    const char* text;
  } fixed[] = {
      {"ZFINIC", false,
       "Zentaflux - Conversor multim\xED"
       "dia - Vers\xE3o "},
      {"ZFQUOP", false, "Qual sua op\xE7\xE3o ? "},
      {"ZFCFIM", true, "Confirma fim ? "},
      {"ZFQCHAN", true,
       "Informe a quantidade de canais do \xE1udio (ENTERter mant\xE9m padr\xE3o):"},
      {"ZFAD3", false, " ser\xE3o apagados."},
      {"ZFNARQVS", true, " arquivos"},
      {"ZFCS2", true, "Informe o endere\xE7o completo do streaming:"},
  };
  for (const auto& f : fixed) {
    const MessageEntry* entry = FindMessage(f.identifier);
    ASSERT_NE(entry, nullptr) << f.identifier;
    EXPECT_EQ(entry->line_end, f.line_end) << f.identifier;
    EXPECT_STREQ(entry->text, f.text);
  }
  EXPECT_EQ(RecordingText("ZFOP1"), "  C - Converter um arquivo");
  EXPECT_EQ(RecordingText("ZFGDOP1"), "  A - Apagar disco regrav\xE1vel");
  EXPECT_EQ(RecordingText("ZFINIC"), "");     // a table entry, not a recording of its own
  EXPECT_EQ(FindMessage("zfquop"), nullptr);  // case-sensitive
  EXPECT_EQ(FindMessage("ZFOP1"), nullptr);   // a recording only
}

// Reads a recording's format and samples; false when it is not the family's 8-bit mono form.
bool ReadFamilyWave(const std::string& path, std::vector<uint8_t>& samples) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size check comes first so that the fixed offsets read below stay within the 44-byte
  // header.
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0)
    return false;
  // Builds a little-endian number from its highest byte down: 11 2B 00 00 gives 0x2B, then 0x2B11,
  // which is 11025. The cast stops bytes above 0x7F from being sign-extended where char is signed.
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  // In order: PCM coding, one channel, 11025 samples a second, 8 bits a sample.
  if (le(20, 2) != 1 || le(22, 2) != 1 || le(24, 4) != 11025 || le(34, 2) != 8) return false;
  // The samples must follow the format directly and run to the end of the file, so an extra chunk
  // or a trailing pad byte is refused.
  if (bytes.compare(36, 4, "data") != 0 || le(40, 4) != bytes.size() - 44) return false;
  samples.assign(bytes.begin() + 44, bytes.end());
  return true;
}

TEST(MessageTableTest, EveryMessageMenuItemAndTheClosingSoundHasItsRecording) {
  const char* stage = std::getenv("ZF_STAGE_DIR");
  // Fatal, because a std::string cannot be built from a null pointer below.
  ASSERT_NE(stage, nullptr);
  const std::string folder = std::string(stage) + "/share/zentaflux/som/";
  std::set<std::string> listed;
  for (const MessageSource& m : MessageFile()) {
    SCOPED_TRACE(m.identifier);
    listed.insert(m.identifier);
    std::vector<uint8_t> samples;
    ASSERT_TRUE(ReadFamilyWave(folder + m.identifier + ".wav", samples));
    // Something is heard: at least a fifth of a second away from silence.
    size_t loud = 0;
    // 8-bit PCM is unsigned with silence at 128, so values from 118 to 138 count as quiet.
    for (uint8_t s : samples) loud += (s < 118 || s > 138);
    // Integer division gives 2205, then 551, so at least 552 loud samples are needed.
    EXPECT_GT(loud, 11025u / 5 / 4);
    // One byte is one sample, so each recording must be shorter than eight seconds.
    EXPECT_LT(samples.size(), 11025u * 8);
  }
  // The loop above checks only what the file lists, so an entry dropped from it would go unnoticed
  // without these names.
  for (const char* id : {"ZFOP1", "ZFOP2", "ZFOP3", "ZFOP4", "ZFOP5", "ZFOP6", "ZFOP7", "ZFOP8",
                         "ZFOP9", "ZFOP10", "ZFGDOP1", "ZFGDOP2", "ZFGDOP3", "ZFGDOP4", "e_end"}) {
    EXPECT_TRUE(listed.count(id)) << id;
  }
  for (const MessageEntry& entry : MessageTable()) EXPECT_TRUE(listed.count(entry.identifier));
}

TEST(MessageTableTest, TheMessageFileReaderTakesContinuationsAndRefusesMalformedEntries) {
  zftest::TempFolder folder;
  std::vector<MessageSource> list;
  std::string error;
  const std::string good = folder.Write(
      "good.txt",
      "# comment\nmessage A1 no \"  two  \"  # after\n  said \"dois\"\nrecording B \"b\"\n\n"
      "chime c_1\n");
  ASSERT_TRUE(ReadMessageList(good, list, error)) << error;
  ASSERT_EQ(list.size(), 3u);
  // The blanks inside the quotes are kept, while the comment after the closing quote is dropped.
  EXPECT_EQ(list[0].text, "  two  ");
  EXPECT_EQ(list[0].said, "dois");
  EXPECT_FALSE(list[0].line_end);
  EXPECT_EQ(list[1].said, "b");
  EXPECT_EQ(list[2].kind, MessageSource::kChime);
  // Each text is a file of its own, written over the same bad.txt, and only the refusal is
  // checked, not the wording of the error.
  const char* const bad[] = {
      "message A yes \"a\"\nmessage A no \"b\"\n",  // twice
      "message A yes \"a\n",                        // unclosed
      "message A \"a\"\n",                          // no line-end word
      "message A maybe \"a\"\n",
      "chime A said \"x\"\n",
      "  said \"x\"\nmessage A yes \"a\"\n",  // continuation first
      "recording A \"  \"\n",                 // nothing to say
      "recording A-B \"a\"\n",                // not an identifier
      "message A yes \"a\" \"b\"\n",
      "sound A \"a\"\n",
  };
  for (const char* text : bad) {
    EXPECT_FALSE(ReadMessageList(folder.Write("bad.txt", text), list, error)) << text;
  }
  EXPECT_FALSE(ReadMessageList(folder / "missing.txt", list, error));
}

class SayMessageTest : public AppFixture {};

TEST_F(SayMessageTest, AnOpenMessageLeavesTheCursorAfterItsText) {
  SayMessage("ZFQUOP");
  EXPECT_EQ(ws.RowText(0), "Qual sua op\xE7\xE3o ?");
  EXPECT_EQ(GetCursorRow(), 1);
  // Columns count from 1: the text with its trailing blank takes 17 cells, so the cursor stands at
  // 18.
  EXPECT_EQ(GetCursorColumn(), 18);  // after the trailing blank
  // ZFOPINV continues on the open row and ends it, which is why ZFAD2 starts on the second.
  SayMessage("ZFOPINV");
  SayMessage("ZFAD2");
  EXPECT_EQ(Screen(), (std::vector<std::string>{"Qual sua op\xE7\xE3o ? Op\xE7\xE3o inv\xE1lida.",
                                                "Todos os dados no disco"}));
  EXPECT_EQ(GetCursorRow(), 2);
  EXPECT_EQ(GetCursorColumn(), 25);
}

TEST_F(SayMessageTest, TheRecordingReplacesTheSynthesizedText) {
  AddRecording("ZFFIM");
  SayMessage("ZFFIM");
  SayMessage("ZFOK");  // no recording here: the text is synthesized
  EXPECT_EQ(Said(), (Trace{"wave:ZFFIM", "text:Ok!"}));
  EXPECT_EQ(Screen(), (std::vector<std::string>{"Fim do programa", "Ok!"}));
}

TEST_F(SayMessageTest, AnIdentifierTheTableLacksSaysSoAndWritesAnEmptyLine) {
  // The lower-case name matters: the table has ZFFIM, but its lookup is case-sensitive, so zffim
  // is missing there while its recording can still be found.
  AddRecording("zffim");
  SayMessage("zffim");
  SayMessage("ZFOK");
  // The empty second row is the missing message's own line, ended as usual, so "Ok!" lands on the
  // third.
  EXPECT_EQ(Screen(),
            (std::vector<std::string>{"---> Mensagem inv\xE1lida: zffim ---", "", "Ok!"}));
  // The invalid line is spoken, then the recording of that name is played.
  EXPECT_EQ(Said(), (Trace{"text:---> Mensagem inv\xE1lida: zffim ---", "wave:zffim", "text:Ok!"}));
}

}  // namespace
}  // namespace zf_test

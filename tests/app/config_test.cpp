// The configuration record and its file, and the output folder's acceptance.
#include <cstring>

#include "app/zfcfg.h"
#include "tests/app/app_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

// Copies the record's raw bytes, not only the text its lengths announce, so a comparison also sees
// what lies behind a short folder. The 262 bytes are a length byte and 5 signature bytes, then a
// length byte and 255 folder bytes.
std::string Image() { return std::string(reinterpret_cast<const char*>(&ConfigRecord), 262); }

// A file that cannot be opened reads as an empty string, which equals no 262-byte record.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the expected layout by hand: the signature's length at 0, its text from 1, the folder's
// length at 6, its text from 7, zeros elsewhere. Each replace swaps equal counts, so the size
// stays 262 only while the folder has at most 255 bytes; a signature over 5 would run into byte 6.
std::string RecordFile(const std::string& signature, const std::string& folder) {
  std::string bytes(262, '\0');
  bytes[0] = static_cast<char>(signature.size());
  bytes.replace(1, signature.size(), signature);
  bytes[6] = static_cast<char>(folder.size());
  bytes.replace(7, folder.size(), folder);
  return bytes;
}

class ConfigTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Starts each test from a fresh record, after the base fixture is up; TearDown undoes the two
    // in reverse.
    InitializeConfig();
  }
  void TearDown() override {
    FinalizeConfig();
    AppFixture::TearDown();
  }
  std::string WriteBytes(const std::string& name, const std::string& bytes) {
    return WriteFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
};

TEST_F(ConfigTest, TheRecordStartsWithItsSignatureAndAnEmptyFolder) {
  EXPECT_EQ(Image(), RecordFile("ZFCFG", ""));
  EXPECT_EQ(OutputFolder(), "");
}

TEST_F(ConfigTest, LoadReadsTheWholeRecordUntested) {
  // Another signature is loaded all the same, and bytes after the record are ignored.
  const std::string file = WriteBytes("zentaflux.cfg", RecordFile("XXXXX", "/srv/saida") + "tail");
  ASSERT_TRUE(LoadConfig(file));
  EXPECT_EQ(OutputFolder(), "/srv/saida");
  EXPECT_EQ(Image(), RecordFile("XXXXX", "/srv/saida"));
  EXPECT_TRUE(Screen().empty());  // nothing said
  // The next save writes the record back as it was loaded.
  ASSERT_TRUE(WriteConfig((dir_ / "again.cfg").string()));
  // Equality over the whole file also shows that "tail" was not carried along.
  EXPECT_EQ(ReadAll((dir_ / "again.cfg").string()), RecordFile("XXXXX", "/srv/saida"));
  // The literal is split because "e" is a hex digit and would be taken into the \xF5 escape.
  EXPECT_EQ(ws.RowText(0),
            "Configura\xE7\xF5"
            "es foram salvas");
}

TEST_F(ConfigTest, AShortMissingOrForeignFileIsAReadError) {
  // The cut at 100 bytes falls in the zeros: "/abc" ends at byte 10, so the folder arrives
  // complete although the record does not.
  const std::string short_file =
      WriteBytes("short.cfg", RecordFile("ZFCFG", "/abc").substr(0, 100));
  EXPECT_FALSE(LoadConfig(short_file));
  EXPECT_EQ(OutputFolder(), "/abc");  // the bytes read stay in the record
  EXPECT_FALSE(LoadConfig((dir_ / "missing.cfg").string()));
  EXPECT_FALSE(LoadConfig(dir_.string()));  // a folder
  // Whole, but holding no folder the program could have saved.
  EXPECT_FALSE(LoadConfig(WriteBytes("none.cfg", RecordFile("ZFCFG", ""))));
  EXPECT_FALSE(LoadConfig(WriteBytes("control.cfg", RecordFile("ZFCFG", "/a\r\nb"))));
  // One message for each of the five refused loads above.
  EXPECT_EQ(Screen(), (std::vector<std::string>(5, "Erro na leitura dos dados")));
}

TEST_F(ConfigTest, AShorterFolderLeavesTheLongerOnesBytesBehindIt) {
  StoreOutputFolder("/abcdefghijklmnopqrs");
  StoreOutputFolder("/vwxy");
  EXPECT_EQ(OutputFolder(), "/vwxy");
  // From byte 6: the new length 5, "/vwxy" over "/abcd", then the 15 old letters from "e" to "s"
  // and one untouched zero, 22 bytes in all.
  EXPECT_EQ(Image().substr(6, 22), std::string("\x05/vwxyefghijklmnopqrs") + std::string(1, '\0'));
  // 255 is the most that one length byte can state, and 7 + 255 fills the record exactly.
  StoreOutputFolder(std::string(300, 'a'));  // cut to what the record holds
  EXPECT_EQ(OutputFolder(), std::string(255, 'a'));
}

TEST_F(ConfigTest, FoldersAreStoredAbsoluteWithoutATrailingSeparator) {
  const std::string cwd = fs::current_path().string();
  const struct {
    std::string typed, stored;
  } cases[] = {
      {"/srv/saida/", "/srv/saida"}, {"/srv/saida//", "/srv/saida"}, {"/", "/"},
      {"/srv/./a/../b", "/srv/b"},   {"saida", cwd + "/saida"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeOutputFolder(c.typed), c.stored) << c.typed;
}

TEST_F(ConfigTest, AnExistingFolderIsAcceptedWithoutAQuestion) {
  EXPECT_TRUE(AcceptOutputFolder(dir_.string()));
  EXPECT_EQ(OutputFolder(), dir_.string());
  EXPECT_TRUE(Screen().empty());
}

TEST_F(ConfigTest, AMissingFolderIsCreatedOnlyOnS) {
  StoreOutputFolder("/old");
  const std::string wanted = (dir_ / "nova").string();
  // The answer is queued before the call that asks for it.
  ws.TypeText("n");
  EXPECT_FALSE(AcceptOutputFolder(wanted));
  EXPECT_FALSE(fs::exists(wanted));
  EXPECT_EQ(OutputFolder(), "/old");
  ws.TypeText("s");
  EXPECT_TRUE(AcceptOutputFolder(wanted));
  EXPECT_TRUE(fs::is_directory(wanted));
  // The record changes only when the folder could be made; the refusal above and the failure below
  // leave it alone.
  EXPECT_EQ(OutputFolder(), wanted);
  // One level only: a folder whose parent is missing cannot be made.
  ws.TypeText("S");
  EXPECT_FALSE(AcceptOutputFolder((dir_ / "x" / "y").string()));
  EXPECT_FALSE(fs::exists(dir_ / "x"));
  EXPECT_EQ(OutputFolder(), wanted);
  // The answers are spoken, not written.
  EXPECT_EQ(Screen(), (std::vector<std::string>{
                          "Diret\xF3rio n\xE3o existe, devo cri\xE1-lo?",
                          "Diret\xF3rio n\xE3o existe, devo cri\xE1-lo?",
                          "Diret\xF3rio n\xE3o existe, devo cri\xE1-lo?",
                          "Erro ao criar diret\xF3rio",
                      }));
}

TEST_F(ConfigTest, AFailedSaveKeepsTheOldFileWhole) {
  const std::string folder = (dir_ / "cfg").string();
  const std::string file = WriteBytes("cfg/zentaflux.cfg", RecordFile("ZFCFG", "/antiga"));
  // Makes the record differ from the file, so a save that got through would show.
  StoreOutputFolder("/nova");
  {
    // Lives only in this block, since the last save needs the folder writable again.
    ReadOnlyFolder read_only(folder);
    if (!read_only.works()) GTEST_SKIP() << "no way to make a read-only folder here";
    EXPECT_FALSE(WriteConfig(file));
  }
  EXPECT_EQ(ReadAll(file), RecordFile("ZFCFG", "/antiga"));
  // A single entry means the failed save left no second file beside the old one.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  EXPECT_EQ(ws.RowText(0), "Erro na escrita dos dados");
  // A file in a missing folder cannot be written either.
  EXPECT_FALSE(WriteConfig((dir_ / "none" / "zentaflux.cfg").string()));
  EXPECT_TRUE(WriteConfig(file));
  EXPECT_EQ(ReadAll(file), Image());
  EXPECT_EQ(ReadAll(file).size(), 262u);
}

}  // namespace
}  // namespace zf_test

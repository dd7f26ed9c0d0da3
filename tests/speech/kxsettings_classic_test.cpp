// The earlier release's settings reader: QUILAR.INI in the system folder or the startup
// folder, and its own macro rule.
#include <gtest/gtest.h>

#include "platform/system.h"
#include "speech/kxsettings.h"
#include "tests/support/test_support.h"

namespace {

using zftest::ScopedEnv;
using zftest::TempFolder;

class ClassicSettingsTest : public ::testing::Test {
 protected:
  TempFolder startup_, system_;
  // Declared after the folders, so it is destroyed before them.
  ScopedEnv env_;
  void SetUp() override {
    env_.Set("QUILAR_SYSTEM_DIR", system_.path());
    StartupFolder = startup_.path();
  }
  // StartupFolder is a global and would otherwise go on naming a folder that this test has
  // removed.
  void TearDown() override { StartupFolder.clear(); }
};

TEST_F(ClassicSettingsTest, SystemFolderFirstThenStartupFolder) {
  // The file name is written in small letters here and in capitals below; both are found.
  startup_.Write("quilar.ini", "[QUILAR]\nCHAVE=inicio\n");
  EXPECT_EQ(ReadFamilySetting("QUILAR", "CHAVE"), "inicio");
  EXPECT_EQ(ReadFamilySetting("", "CHAVE"), "inicio");  // no section: QUILAR
  // The choice is made for the whole file, not key by key: once the system folder has one, CHAVE
  // reads as empty although the startup folder's file still holds it.
  system_.Write("QUILAR.INI", "[QUILAR]\nOUTRA=sistema\n");
  EXPECT_EQ(ReadFamilySetting("QUILAR", "CHAVE"), "");
  EXPECT_EQ(ReadFamilySetting("QUILAR", "OUTRA"), "sistema");
}

TEST_F(ClassicSettingsTest, Macros) {
  // An empty PGMQUILAR, or one beginning with "@", gives way to the startup folder. Each "@" of a
  // leading run is replaced, which is why "@@\som" holds the folder twice, while the "@" inside
  // "nome@dominio" stays.
  struct Case {
    const char* pgmquilar;
    const char* value;
    std::string want;
  } cases[] = {
      {"/opt/zf", "@", "/opt/zf"},  // "@" alone is PGMQUILAR here
      {"/opt/zf", "@\\som\\x", "/opt/zf/som/x"},
      {"/opt/zf", "@som", "/opt/zfsom"},
      {"/opt/zf", "a;@\\b", "a;/opt/zf/b"},
      {"", "@\\som", startup_.path() + "/som"},
      {"@qualquer", "@\\som", startup_.path() + "/som"},
      {"/x@\\y", "@\\som", "/x@\\y/som"},  // read without expansion, inserted once
      {"/opt/zf", "@@\\som", "/opt/zf/opt/zf/som"},
      {"/opt/zf", "nome@dominio", "nome@dominio"},
      {"/opt/zf", "", ""},
  };
  for (const Case& c : cases) {
    startup_.Write("QUILAR.INI", "[QUILAR]\nPGMQUILAR=" + std::string(c.pgmquilar) +
                                     "\n[TESTE]\nVALOR=" + c.value + "\n");
    EXPECT_EQ(ReadFamilySetting("TESTE", "VALOR"), c.want) << c.value << " with " << c.pgmquilar;
  }
}

TEST_F(ClassicSettingsTest, ProfileNamesTheDatabase) {
  // The speed number is the end of the key's name, so speed 2 reads DIFONES2.
  startup_.Write("QUILAR.INI", "[SINTETIZADOR]\nDIFONES2=DIFONESX\n");
  LoadSynthesizerProfile(2);
  EXPECT_EQ(ProfileDiphoneDatabaseName, "DIFONESX");
}

}  // namespace

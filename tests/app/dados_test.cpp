// Disc compilation: staging the list (names taken once, the room checked, an audio disc's
// tracks gathered in the root), the burner's arguments, and removing the staging folder.
#include "app/zfdados.h"
#include "platform/files.h"
#include "tests/app/disc_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

class StagingTest : public DiscFixture {
 protected:
  void SetUp() override {
    DiscFixture::SetUp();
    staging_ = platform::MakeUniqueFolder(dir_.string(), "zf");
    ASSERT_FALSE(staging_.empty());
  }
  std::string Text(const std::string& name, const std::string& text) {
    return WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The staged tree, each entry relative to the staging folder, in name order.
  std::vector<std::string> Staged() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(staging_)) {
      names.push_back(fs::relative(entry.path(), staging_).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string staging_;
};

TEST_F(StagingTest, ASecondEntryOfTheSameNameIsReportedNotCopied) {
  const std::string first = Text("um/a.txt", "primeiro");
  const std::string second = Text("dois/a.txt", "segundo");
  Text("fotos/x.jpg", "x");
  Text("outras/fotos/y.jpg", "y");
  const StagingReport report =
      StageEntries({first, second, (dir_ / "fotos").string(), (dir_ / "outras/fotos/").string(),
                    (dir_ / "sumiu.txt").string()},
                   staging_, false);
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.duplicates, (std::vector<std::string>{"a.txt", "fotos"}));
  EXPECT_EQ(report.missing, (std::vector<std::string>{(dir_ / "sumiu.txt").string()}));
  EXPECT_EQ(Read(fs::path(staging_) / "a.txt"), "primeiro");
  EXPECT_EQ(Staged(), (std::vector<std::string>{"a.txt", "fotos", "fotos/x.jpg"}));
}

TEST_F(StagingTest, AnAudioDiscHasEveryTrackInTheRootToo) {
  Text("Musica/intro.mp3", "0");
  Text("Musica/Rock/a.mp3", "1");
  Text("Musica/Rock/b.mp3", "2");
  Text("Musica/Jazz/a.mp3", "3");  // its name is taken by Rock's a.mp3
  const StagingReport report = StageEntries({(dir_ / "Musica").string()}, staging_, true);
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.duplicates, (std::vector<std::string>{"Musica/Rock/a.mp3"}));
  EXPECT_EQ(Staged(),
            (std::vector<std::string>{"Musica", "Musica/Jazz", "Musica/Jazz/a.mp3", "Musica/Rock",
                                      "Musica/Rock/a.mp3", "Musica/Rock/b.mp3", "Musica/intro.mp3",
                                      "a.mp3", "b.mp3", "intro.mp3"}));
  EXPECT_EQ(Read(fs::path(staging_) / "a.mp3"), "3");  // the first listed wins
}

TEST_F(StagingTest, NothingIsCopiedWithoutRoomForIt) {
  const std::string big = (dir_ / "enorme.iso").string();
  { std::ofstream create(big); }
  // Sparse: larger than the free room, yet it takes none.
  std::error_code ec;
  fs::resize_file(big, fs::space(dir_).available + (uint64_t{1} << 30), ec);
  if (ec) GTEST_SKIP() << "no sparse file that large here: " << ec.message();
  Text("pequeno.txt", "p");
  const StagingReport report =
      StageEntries({(dir_ / "pequeno.txt").string(), big}, staging_, false);
  EXPECT_FALSE(report.ok);
  EXPECT_TRUE(report.no_space);
  EXPECT_GT(report.needed, report.available);
  EXPECT_TRUE(Staged().empty());
}

TEST_F(StagingTest, RemovingTheStagingFolderNeverFollowsALink) {
  Text("fora/precioso.txt", "x");
  fs::create_directory_symlink(dir_ / "fora", fs::path(staging_) / "link");
  Text(fs::relative(fs::path(staging_) / "sub/a.txt", dir_).string(), "a");
  StagingFolder = staging_;
  RemoveStagingFolder();
  EXPECT_FALSE(fs::exists(staging_));
  EXPECT_EQ(StagingFolder, "");
  EXPECT_EQ(Read(dir_ / "fora/precioso.txt"), "x");
}

TEST(CompilationArgumentsTest, TheBurnersArgumentsOneEach) {
  EXPECT_EQ(CompilationBurnArguments('D', "-device:/dev/sr0", "/tmp/zfAb12Cd", "MEU; DISCO"),
            (std::vector<std::string>{"-burn-data", "-device:/dev/sr0", "-file:/tmp/zfAb12Cd",
                                      "-name:MEU; DISCO", "-speed", "4", "-close", "-eject"}));
  EXPECT_EQ(CompilationBurnArguments('A', "-device:/dev/sr1", "/tmp/zfX", ""),
            (std::vector<std::string>{"--burn-audio", "-device:/dev/sr1", "-file:/tmp/zfX",
                                      "-name:", "-speed", "4", "-close", "-eject"}));
}

}  // namespace
}  // namespace zf_test

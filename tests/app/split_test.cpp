// Splitting a file and capturing a stream through their whole dialogues, keys typed as a user
// does, with the real converter: the times and addresses that are refused, a second cut out of
// a longer file, a capture from a local stream server ended with ESC and S that plays, the
// listening player stopped by its id while another one goes on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/zfcfg.h"
#include "app/zfformats.h"
#include "app/zfsplit.h"
#include "app/zfutils.h"
#include "tests/app/app_fixture.h"
#include "tests/app/media_tools.h"

extern char** environ;

namespace zf_test {
namespace {

namespace fs = std::filesystem;

TEST(ClockTimeTest, OnlyTwoDigitsEachWithMinutesAndSecondsBelowSixty) {
  const struct {
    const char* text;
    std::optional<int> seconds;
  } cases[] = {
      {"00:00:20", 20},
      {"01:02:03", 3723},
      {"99:59:59", 359999},
      {"00:00:00", 0},
      {"0:0:20", std::nullopt},
      {"aa:bb:cc", std::nullopt},
      {"00:60:00", std::nullopt},
      {"00:00:60", std::nullopt},
      {"00-00-20", std::nullopt},
      {"00:00:2", std::nullopt},
      {"000:00:20", std::nullopt},
      {" 0:00:20", std::nullopt},
      {"+0:00:20", std::nullopt},
      {"-1:00:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseClockTime(c.text), c.seconds);
  }
}

TEST(StreamAddressTest, ASchemeAndNothingThatReadsAsAnOptionOrAFile) {
  const struct {
    const char* address;
    bool accepted;
  } cases[] = {
      {"http://radio.example/fluxo", true},
      {"https://radio.example:8443/a?b=c&d=e", true},
      {"rtsp://10.0.0.1/cam", true},
      {"rtmp+tls://x/y", true},
      {"-i http://x/y", false},        // an option
      {"-http://x", false},            // begins with "-"
      {"radio.example/fluxo", false},  // no scheme
      {"/tmp/arquivo.mp3", false},     // a local file
      {"concat:a|b", false},           // a protocol without "//"
      {"http://", false},              // nothing after the scheme
      {"://x", false},
      {"1http://x", false},
      {"ht tp://x", false},
      {"http://x y", false},  // two arguments to a shell
      {"http://x\ny", false},
      {"http://x\x7F", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(IsStreamAddress(c.address), c.accepted);
  }
}

// A local stream: the converter serving a tone as MP3 over HTTP, in real time (or as fast as
// the client takes it), to one client. The port is one the system had free; should another
// program take it first, another is tried.
class LocalStreamServer {
 public:
  // `folder` receives the server's progress report.
  explicit LocalStreamServer(const std::string& folder, bool real_time = true)
      : progress_(folder + "/progress.txt"), real_time_(real_time) {}
  bool Start() {
    for (int attempt = 0; attempt < 5 && pid_ == 0; ++attempt) {
      port_ = FreePort();
      if (port_ == 0) continue;
      std::vector<std::string> args = {"ffmpeg",    "-nostdin", "-loglevel",     "error",
                                       "-progress", progress_,  "-stats_period", "0.2"};
      if (real_time_) args.push_back("-re");
      args.insert(args.end(),
                  {"-f", "lavfi", "-i", "sine=frequency=440:duration=120", "-c:a", "libmp3lame",
                   "-b:a", "128k", "-f", "mp3", "-listen", "1", address()});
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      pid_t pid = 0;
      if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
      pid_ = pid;
      if (!WaitListening()) Stop();
    }
    return pid_ != 0;
  }
  void Stop() {
    if (pid_ == 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  ~LocalStreamServer() { Stop(); }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/radio.mp3"; }
  // The bytes of stream it has sent, as its progress report says (the converter writes its
  // own files in large blocks, so what has been captured shows here first).
  int64_t bytes_sent() const {
    std::ifstream report(progress_);
    std::string line;
    int64_t sent = 0;
    while (std::getline(report, line)) {
      if (line.rfind("total_size=", 0) == 0) sent = std::atoll(line.c_str() + 11);
    }
    return sent;
  }

  // A port nobody listens on at this moment.
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
      port = ntohs(a.sin_port);
    }
    close(fd);
    return port;
  }

 private:
  // Listening shows in the kernel's socket table; connecting to look would use up the one
  // client the server takes.
  bool WaitListening() {
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port_);
    for (int i = 0; i < 3000; ++i) {
      std::ifstream table("/proc/net/tcp");
      std::string line;
      while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local == wanted && state == "0A") return true;
      }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;  // it could not listen there
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  pid_t pid_ = 0;
  int port_ = 0;
  std::string progress_;
  bool real_time_;
};

// A stand-in player: notes what it was given and whether it was asked to end, and waits.
constexpr char kStandInPlayer[] = R"(#!/bin/sh
here=$(dirname "$0")
trap 'echo term > "$here/signal"; exit 0' TERM
printf '%s\n' "$@" > "$here/argv"
: > "$here/ready"
i=0
while [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done
)";

class SplitCaptureTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    if (IsSkipped()) return;
    if (!HaveConverterTools()) GTEST_SKIP() << "ffmpeg and ffprobe are needed (package ffmpeg)";
    FfmpegPath = "/usr/bin/ffmpeg";
    FfplayPath = StandInPlayer("player");
    out_ = (dir_ / "saida").string();
    fs::create_directories(out_);
    StoreOutputFolder(out_);
    AudioOptions = AudioOptionTexts{};
  }

  std::string StandInPlayer(const std::string& folder) {
    fs::create_directories(dir_ / folder);
    const std::string path = (dir_ / folder / "ffplay").string();
    std::ofstream(path) << kStandInPlayer;
    chmod(path.c_str(), 0755);
    return path;
  }
  std::string Tone(const std::string& path, int seconds) {
    EXPECT_EQ(Shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=" +
                    std::to_string(seconds) + " '" + path + "'"),
              0);
    return path;
  }
  bool Said(const std::string& text) const { return Count("text:" + text) > 0; }
  // Posts keys from beside the program once `ready` holds, as a user pressing them then.
  std::thread KeysWhen(std::function<bool()> ready, const std::string& keys) {
    return std::thread([this, ready, keys] {
      for (int i = 0; i < 6000 && !ready(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      const auto burst = ws.Burst();
      for (char c : keys) ws.Char(static_cast<uint8_t>(c));
    });
  }

  std::string out_;
};

TEST_F(SplitCaptureTest, OneSecondCutOutOfALongerFile) {
  const std::string input = Tone((dir_ / "tom.wav").string(), 3);
  Type(input).Enter();
  Type("00:00:01").Enter().Type("00:00:02").Enter();
  Enter().Key(platform::VK_DOWN).Enter();  // Áudio, WAV
  Enter().Enter().Enter().Enter();         // the options
  SplitFile();
  EXPECT_TRUE(ScriptDone());
  const double duration = ProbeDuration(out_ + "/tom.wav");
  EXPECT_GT(duration, 0.9);
  EXPECT_LT(duration, 1.1);
  EXPECT_TRUE(Said("Dividindo e salvando arquivo, por favor, aguarde."));
  EXPECT_TRUE(
      Said("Opera\xE7\xE3o foi conclu\xED"
           "da."));
  EXPECT_EQ(Count("wave:e_end"), 1);
}

TEST_F(SplitCaptureTest, TimesThatAreRefusedStartNothing) {
  const std::string input = Tone((dir_ / "tom.wav").string(), 10);
  const struct {
    const char* start;
    const char* end;  // nullptr: not asked
    const char* said;
  } cases[] = {
      {"0:0:20", nullptr, "Formato de tempo incorreto."},
      {"aa:bb:cc", nullptr, "Formato de tempo incorreto."},
      {"00:00:01", "00:01:60", "Formato de tempo incorreto."},
      {"00:00:05", "00:00:02",
       "O tempo final deve ser maior que o tempo de in\xED"
       "cio."},
      {"00:00:02", "00:00:02",
       "O tempo final deve ser maior que o tempo de in\xED"
       "cio."},
      // At or past the file's end: nothing to cut, said before the end is even asked.
      {"00:00:10", nullptr,
       "O tempo de in\xED"
       "cio deve ser anterior ao fim do arquivo, que dura 00:00:10."},
      {"01:00:00", nullptr,
       "O tempo de in\xED"
       "cio deve ser anterior ao fim do arquivo, que dura 00:00:10."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + (c.end ? c.end : ""));
    ClearTrace();
    Type(input).Enter().Type(c.start).Enter();
    if (c.end != nullptr) Type(c.end).Enter();
    SplitFile();
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(Said(c.said));
    EXPECT_EQ(Count("text:Informe o tempo final do arquivo no formato hh:mm:ss:"),
              c.end != nullptr ? 1 : 0);
    EXPECT_FALSE(Said("Selecione o formato de destino do arquivo:"));
  }
  EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(SplitCaptureTest, TheInputIsNeverItsOwnOutputAndAFailureIsSaid) {
  StoreOutputFolder(dir_.string());
  const std::string input = Tone((dir_ / "tom.wav").string(), 2);
  const std::string before = ReadBytes(input);
  Type(input).Enter().Type("00:00:00").Enter().Type("00:00:01").Enter();
  Enter().Key(platform::VK_DOWN).Enter();
  Enter().Enter().Enter().Enter();
  SplitFile();
  EXPECT_TRUE(
      Said("O arquivo de sa\xED"
           "da seria o pr\xF3prio arquivo de entrada; nada foi feito."));
  EXPECT_FALSE(Said("Dividindo e salvando arquivo, por favor, aguarde."));
  EXPECT_EQ(ReadBytes(input), before);

  // Not media at all: the converter fails and nothing is left.
  StoreOutputFolder(out_);
  const std::string bogus = (dir_ / "falso.mp3").string();
  std::ofstream(bogus) << "not a sound";
  Type(bogus).Enter().Type("00:00:00").Enter().Type("00:00:01").Enter();
  Enter().Enter();
  Enter().Enter().Enter().Enter();
  SplitFile();
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(Said("Erro na divis\xE3o."));
  EXPECT_FALSE(
      Said("Opera\xE7\xE3o foi conclu\xED"
           "da."));
  EXPECT_FALSE(fs::exists(out_ + "/falso.mp3"));
}

TEST_F(SplitCaptureTest, ACaptureEndedWithEscAndSPlaysAndOnlyOurListenerIsStopped) {
  LocalStreamServer server(dir_.string());
  ASSERT_TRUE(server.Start()) << "no local stream server could listen";
  // Another program's player, which must go on.
  const std::string other = StandInPlayer("outro");
  pid_t bystander = 0;
  char* other_argv[] = {const_cast<char*>(other.c_str()), nullptr};
  ASSERT_EQ(posix_spawn(&bystander, other.c_str(), nullptr, nullptr, other_argv, environ), 0);

  const std::string capture = out_ +
                              "/r\xC3\xA1"
                              "dio.m4a";
  std::ofstream(capture) << "an older capture";  // replaced once the new one is whole
  Type(server.address()).Enter();
  Type(
      "r\xE1"
      "dio")
      .Enter();  // typed in Windows-1252
  Enter();       // Áudio
  for (int i = 0; i < 5; ++i) Key(platform::VK_DOWN);
  Enter();    // M4A, whose index is written at its end: only a capture ended in order plays
  Type("s");  // listen
  // ESC once three seconds of sound have been sent and the listener is there.
  std::thread keys = KeysWhen(
      [&] { return fs::exists(dir_ / "player/ready") && server.bytes_sent() > 48000; }, "\x1bS");
  CaptureStream();
  keys.join();
  EXPECT_TRUE(ScriptDone());

  EXPECT_TRUE(Said("Opera\xE7\xE3o cancelada."));
  EXPECT_TRUE(Said("Captura finalizada."));
  EXPECT_TRUE(Said("Streaming capturado com sucesso."));
  EXPECT_GT(ProbeDuration(capture), 0.5);
  EXPECT_EQ(ProbeLine("-show_entries stream=codec_type -of csv=p=0", capture), "audio");
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
  // The listener was ours, given the address alone, and asked to end.
  EXPECT_EQ(ReadBytes((dir_ / "player/argv").string()),
            "-nodisp\n-autoexit\n-loglevel\nquiet\n" + server.address() + "\n");
  EXPECT_EQ(ReadBytes((dir_ / "player/signal").string()), "term\n");
  EXPECT_EQ(waitpid(bystander, nullptr, WNOHANG), 0);  // still running
  EXPECT_FALSE(fs::exists(dir_ / "outro/signal"));
  kill(bystander, SIGKILL);
  waitpid(bystander, nullptr, 0);
}

TEST_F(SplitCaptureTest, AServerThatIsNotThereIsNoCaptureAndAnOlderFileStays) {
  // A playable file from before under the capture's name: this capture did not write it.
  const std::string capture = Tone(out_ + "/radio.mp3", 1);
  const std::string before = ReadBytes(capture);
  const std::string address =
      "http://127.0.0.1:" + std::to_string(LocalStreamServer::FreePort()) + "/nada.mp3";
  Type(address).Enter().Type("radio").Enter();
  Enter().Enter();      // Áudio, MP3
  Type("x").Type("n");  // asked again until S or N
  CaptureStream();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(Count("text:Deseja reproduzir o \xE1udio durante a captura?"), 2);
  EXPECT_TRUE(Said("Captura finalizada."));
  EXPECT_TRUE(Said("Erro na captura."));
  EXPECT_TRUE(Said("Servidor de streaming pode estar indispon\xEDvel."));
  EXPECT_FALSE(Said("Streaming capturado com sucesso."));
  EXPECT_EQ(ReadBytes(capture), before);
  EXPECT_FALSE(fs::exists(dir_ / "player/argv"));  // not asked to listen

  // Without an older file, nothing is left behind.
  fs::remove(capture);
  ClearTrace();
  Type(address).Enter().Type("radio").Enter();
  Enter().Enter();
  Type("n");
  CaptureStream();
  EXPECT_TRUE(Said("Erro na captura."));
  EXPECT_TRUE(fs::is_empty(out_));
}

// A small file system of its own as the output folder, which a capture fills up.
using FullDiskCaptureTest = OnASmallDisk<SplitCaptureTest>;

// A capture the disk stopped is no capture: the older file stays as it was and the cause is
// said, never success.
TEST_F(FullDiskCaptureTest, ACaptureTheDiskStoppedLeavesTheOlderFile) {
  LocalStreamServer server(dir_.string(), false);  // two minutes, sent as fast as taken
  ASSERT_TRUE(server.Start()) << "no local stream server could listen";
  const std::string capture = Tone(out_ + "/radio.mp3", 5);  // an older capture
  const std::string before = ReadBytes(capture);
  Type(server.address()).Enter().Type("radio").Enter();
  Enter().Enter();  // Áudio, MP3
  Type("n");
  CaptureStream();
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(Said("Captura finalizada."));
  EXPECT_TRUE(Said("Erro na captura."));
  EXPECT_TRUE(Said("O disco de destino est\xE1 cheio."));
  EXPECT_FALSE(Said("Streaming capturado com sucesso."));
  EXPECT_FALSE(Said("Servidor de streaming pode estar indispon\xEDvel."));
  EXPECT_EQ(ReadBytes(capture), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
}

TEST_F(SplitCaptureTest, AddressesAndNamesThatAreRefused) {
  const struct {
    const char* address;
    const char* name;  // nullptr: not asked
    const char* said;
  } cases[] = {
      {"-i /etc/passwd", nullptr,
       "Endere\xE7o inv\xE1lido. Informe o endere\xE7o completo, como http://servidor/caminho."},
      {"radio.example/fluxo", nullptr,
       "Endere\xE7o inv\xE1lido. Informe o endere\xE7o completo, como http://servidor/caminho."},
      {"http://radio.example/fluxo", "../fora",
       "O nome do arquivo n\xE3o pode conter uma barra; ele ser\xE1 salvo no diret\xF3rio de "
       "sa\xED"
       "da."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    ClearTrace();
    Type(c.address).Enter();
    if (c.name != nullptr) Type(c.name).Enter();
    CaptureStream();
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(Said(c.said));
    EXPECT_FALSE(Said("Selecione um formato de destino para o arquivo"));
  }
  // An empty answer gives up.
  ClearTrace();
  Enter();
  CaptureStream();
  EXPECT_EQ(Count("text:Desistiu"), 1);
  Type("http://radio.example/fluxo").Enter().Enter();
  CaptureStream();
  EXPECT_EQ(Count("text:Desistiu"), 2);
}

}  // namespace
}  // namespace zf_test

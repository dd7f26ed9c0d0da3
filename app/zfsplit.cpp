// Splitting a file and capturing a stream.
#include "app/zfsplit.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/zfcfg.h"
#include "app/zfformats.h"
#include "app/zfmsg.h"
#include "app/zfprograms.h"
#include "app/zfrunner.h"
#include "app/zfutils.h"
#include "platform/cp1252.h"
#include "platform/system.h"
#include "speech/dialogs/kxedit.h"
#include "speech/dialogs/kxfilechooser.h"
#include "speech/dialogs/kxpopup.h"
#include "speech/kxfala.h"

namespace fs = std::filesystem;

namespace {

// Both operations are one-way dialogues: a refused or abandoned answer returns to the caller
// before the converter has run, with the one exception of the listening question, which repeats
// until it is answered. The typed times and address pass ParseClockTime or IsStreamAddress before
// they reach the converter's arguments. Paths are held in their on-disk form for the file system
// and the converter. Each operation ends by filling a ConverterJob for RunConverter; a split is
// judged by the returned result, a capture by the report.
void NewLine() { std::cout << "\r\n" << std::flush; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a time into `text`; anything that is not hh:mm:ss is said to be wrong.
std::optional<int> ReadClockTime(std::string& text) {
  ReadLineSpoken(text);
  const std::optional<int> seconds = ParseClockTime(text);
  if (!seconds) WriteLineAndSpeak("Formato de tempo incorreto.");
  return seconds;
}

// Whole seconds as hh:mm:ss.
std::string ClockText(double seconds) {
  // The fraction is dropped, so 83.9 seconds are announced as 00:01:23. Hours are not wrapped at
  // 24, and from 100 on they take more than two digits.
  const long long whole = static_cast<long long>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                whole % 60);
  return text;
}

// A start at or past the end of the file would cut nothing: said, before anything runs. A file
// whose duration cannot be read is left to the converter.
bool StartIsInsideFile(const std::string& input_on_disk, int start_seconds) {
  const std::optional<double> duration = MediaDurationSeconds(input_on_disk);
  // The comparison uses the exact duration, not the truncated one that is spoken: with 83.9
  // seconds a start of 83 passes and 84 is refused. A start equal to the duration is refused too.
  if (!duration || start_seconds < *duration) return true;
  // The literal is broken after \xED because a hexadecimal escape takes in every hex digit that
  // follows, and the "c" of "cio" is one. Joining the pieces would change the character.
  WriteLineAndSpeak(
      "O tempo de in\xED"
      "cio deve ser anterior ao fim do arquivo, que dura " +
      ClockText(*duration) + ".");
  return false;
}

}  // namespace

std::optional<int> ParseClockTime(const std::string& text) {
  // The length is tested first, so the fixed positions read here and below exist.
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  for (const size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (!IsDigit(text[i])) return std::nullopt;
  }
  const auto pair = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  const int hours = pair(0), minutes = pair(3), seconds = pair(6);
  if (minutes >= 60 || seconds >= 60) return std::nullopt;
  // 01:02:05 gives 3600 + 120 + 5 = 3725. Hours may go up to 99, so the largest result is 359999.
  return hours * 3600 + minutes * 60 + seconds;
}

bool IsStreamAddress(const std::string& address) {
  const size_t separator = address.find("://");
  if (separator == std::string::npos || separator == 0) return false;
  if (separator + 3 >= address.size()) return false;
  const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_letter(address[0])) return false;  // never "-", never a path
  for (size_t i = 1; i < separator; ++i) {
    const char c = address[i];
    if (!is_letter(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  for (char c : address) {
    // Without the cast, accented bytes would be negative where char is signed and would be refused
    // as control characters.
    if (static_cast<unsigned char>(c) < 33 || c == 127) return false;
  }
  return true;
}

void SplitFile() {
  ShowHeader();
  WriteLineAndSpeak("Dividir um arquivo");
  NewLine();
  WriteLineAndSpeak("Informe o nome do arquivo a dividir: ");
  ReserveLines(10);
  std::string input, input_on_disk;
  ReadFileName(10, input, &input_on_disk);
  if (!CheckInputFile(input, input_on_disk)) return;

  NewLine();
  WriteLineAndSpeak(
      "Informe o tempo de in\xED"
      "cio do arquivo no formato hh:mm:ss:");
  WriteLineAndSpeak("Exemplo: 00:00:20 - Arquivo iniciar\xE1 a partir dos 20 segundos");
  std::string start_text;
  const std::optional<int> start = ReadClockTime(start_text);
  // The order matters: the start is dereferenced only once it is known to have parsed. The prober
  // runs here, before the end time is asked.
  if (!start || !StartIsInsideFile(input_on_disk, *start)) return;
  WriteLineAndSpeak("Informe o tempo final do arquivo no formato hh:mm:ss:");
  std::string end_text;
  const std::optional<int> end = ReadClockTime(end_text);
  if (!end) return;
  // Equal times are refused as well, since they enclose nothing. The end is not compared with the
  // file's duration.
  if (*end <= *start) {
    WriteLineAndSpeak(
        "O tempo final deve ser maior que o tempo de in\xED"
        "cio.");
    return;
  }

  ShowHeader();
  WriteLineAndSpeak("Selecione o formato de destino do arquivo:");
  std::string format;
  if (!ChooseTargetFormat(format)) return;
  if (IsAudioFormat(format)) AskAudioOptions();
  const std::string output_on_disk = platform::NativePath(OutputFolder()) + "/" +
                                     StripExtension(fs::path(input_on_disk).filename().string()) +
                                     "." + platform::Cp1252LowerCase(format);
  // Cutting aula.mp3 to MP3 inside the output folder yields the input's own path. A successful run
  // would then replace the source with the excerpt, so this has to come before RunConverter.
  if (RefuseSameFile(input_on_disk, output_on_disk)) return;

  WriteLineAndSpeak("Dividindo e salvando arquivo, por favor, aguarde.");
  ConverterJob job;
  job.arguments = SplitArguments(input_on_disk, start_text, end_text, format, output_on_disk);
  job.output_on_disk = output_on_disk;
  RunReport report;
  const RunResult result = RunConverter(job, &report);
  if (result == RunResult::kCancelled) return;  // "Operação cancelada." has been said
  if (result != RunResult::kSucceeded) {
    WriteLineAndSpeak("Erro na divis\xE3o.");
    SayRunFailure(report.failure);
    return;
  }
  ShowHeader();
  PlayMessageWave("e_end");
  WriteLineAndSpeak(
      "Opera\xE7\xE3o foi conclu\xED"
      "da.");
}

void CaptureStream() {
  ShowHeader();
  SayMessage("ZFCS1");
  NewLine();
  SayMessage("ZFCS2");
  std::string address;
  ReadLineSpoken(address);
  if (address.empty()) {
    SayMessage("ZFDESIST");
    return;
  }
  if (!IsStreamAddress(address)) {
    WriteLineAndSpeak(
        "Endere\xE7o inv\xE1lido. Informe o endere\xE7o completo, como "
        "http://servidor/caminho.");
    return;
  }
  WriteLineAndSpeak("Informe o nome do arquivo contendo a captura:");
  std::string name;
  ReadLineSpoken(name);
  if (name.empty()) {
    SayMessage("ZFDESIST");
    return;
  }
  if (!CheckPlainFileName(name)) return;

  ShowHeader();
  WriteLineAndSpeak("Selecione um formato de destino para o arquivo");
  std::string format;
  if (!ChooseTargetFormat(format)) return;
  // An older file of this name is not asked about; it stays until the new capture is put in its
  // place.
  const std::string capture_on_disk = platform::NativePath(OutputFolder()) + "/" +
                                      platform::NativePath(name) + "." +
                                      platform::Cp1252LowerCase(format);

  NewLine();
  char answer = 0;
  // Only S or N, in either case, ends the loop; any other key has the question spoken again.
  while (answer != 'S' && answer != 'N') {
    WriteLineAndSpeak("Deseja reproduzir o \xE1udio durante a captura?");
    answer = platform::UpperAscii(static_cast<char>(WaitForKeySpoken()));
  }
  ShowHeader();
  WriteLineAndSpeak("Iniciando captura. Para terminar, pressione ESC.");

  const std::string address_on_disk = platform::NativePath(address);
  // Only a player of ours is stopped afterwards; the capture runs also when none could start.
  const platform::ProcessId listener =
      answer == 'S' ? StartBackgroundProgram(ListenerCommand(address_on_disk)) : 0;
  ConverterJob job;
  job.arguments = CaptureArguments(address_on_disk, format, capture_on_disk);
  job.output_on_disk = capture_on_disk;
  // What was captured before ESC, or before the stream ended or broke, is the capture.
  job.keep_partial_output = true;
  RunReport report;
  // The result is ignored on purpose: a capture ended with ESC returns kCancelled, yet its file
  // may be in place. Only output_placed tells whether there is a capture.
  RunConverter(job, &report);
  // This must run on every outcome, because the player does not end with the converter.
  if (listener != 0) StopProgram(listener);

  WriteLineAndSpeak("Captura finalizada.");
  if (report.output_placed) {
    WriteLineAndSpeak("Streaming capturado com sucesso.");
    return;
  }
  WriteLineAndSpeak("Erro na captura.");
  if (IsOutputPlaceFailure(report.failure)) {
    SayRunFailure(report.failure);
  } else {
    WriteLineAndSpeak("Servidor de streaming pode estar indispon\xEDvel.");
  }
}

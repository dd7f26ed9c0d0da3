// Copying a disc into an image file.
#include "app/zfcopia.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/zfcfg.h"
#include "app/zfdiscos.h"
#include "app/zfdvd.h"
#include "app/zfmsg.h"
#include "app/zfrunner.h"
#include "app/zfutils.h"
#include "console/kxcrt.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/system.h"
#include "speech/kxfala.h"

namespace {

constexpr int64_t kMebibyte = 1024 * 1024;
constexpr int kNoKey = -1;
// Looking for a key means pumping the window's events, which costs more than copying a block
// from a fast disk: keys are looked for once per block, but no more often than this.
constexpr uint32_t kKeyCheckInterval = 20;  // milliseconds

// Between two blocks: a key speaks the progress; ESC asks whether to cancel, and S cancels.
bool AnswerKeyDuringCopy(int64_t copied, int64_t total, uint32_t& last_check) {
  const uint32_t now = platform::GetTickCount();
  if (copied > 0 && now - last_check < kKeyCheckInterval) return true;
  last_check = now;
  int key = kNoKey;
  if (IsKeyWaiting()) {
    key = static_cast<uint8_t>(platform::UpperAscii(static_cast<char>(WaitForKey())));
    // An extended key comes as 0 and its code: it is one key.
    if (key == 0 && IsKeyWaiting()) WaitForKey();
  }
  if (key == 27) {
    WriteLineAndSpeak("Deseja cancelar a c\xF3pia?");
    const uint8_t answer = WaitForKey();
    SpeakChar(answer);
    key = static_cast<uint8_t>(platform::UpperAscii(static_cast<char>(answer)));
    if (key == 'S') return false;
  }
  if (key != kNoKey) {
    ShowHeader();
    WriteLineAndSpeak(CopyProgressLine(copied, total));
  }
  return true;
}

}  // namespace

void CopyDiscToImage() {
  ShowHeader();
  SayMessage("ZFCPD1");
  std::cout << "\r\n" << std::flush;
  // Nothing is asked of a drive that cannot be copied.
  const std::string drive = FindOpticalDrive();
  if (!CheckDriveToCopy(drive)) return;
  const int64_t total = GetDriveSize(drive);
  const std::string label = GetVolumeLabel(drive);
  std::string name = LabelAsFileName(label);
  if (!EditOutputFileName(name, 255, [] { SayMessage("ZFCPD2"); })) {
    SayMessage("ZFDESIST");
    return;
  }
  const std::string image = OutputFolder() + platform::kPathSeparator + name + ".iso";
  SayMessage("ZFCPD3");
  std::cout << "\r\n" << std::flush;
  ShowHeader();
  SayMessage("ZFCPD4");
  std::cout << "\r\n" << std::flush;
  SayMessage("ZFCPD5");
  WriteLineAndSpeak(label);
  SayMessage("ZFCPD6");
  WriteLineAndSpeak(image);
  SayMessage("ZFCPD7");
  WriteLineAndSpeak(std::to_string(total / kMebibyte) + " MB");

  // The drive is opened first: a drive that cannot be read leaves no empty image behind.
  platform::VolumeOpenError open_error;
  std::unique_ptr<platform::VolumeReader> volume = platform::Drives().OpenVolume(drive, open_error);
  if (volume == nullptr) {
    if (open_error == platform::VolumeOpenError::kNoPermission) {
      SayDriveProblem(drive, platform::DriveStatus::kNoPermission);
    } else {
      SayMessage("ZFCPD8");
    }
    return;
  }
  platform::ReplacementFile out;
  if (!out.Begin(image)) {
    WriteLineAndSpeak("Erro: n\xE3o foi poss\xEDvel criar o arquivo " + image);
    SayRunFailure(BeginFailure(out, platform::NativePath(image)));
    return;
  }
  SayMessage("ZFCPD9");
  ClearConsole();
  SetConsoleTitle("Zentaflux - Copiando disco " + label);
  const ImageCopyResult result = CopyVolumeAnsweringKeys(*volume, total, out);
  volume.reset();
  switch (result) {
    case ImageCopyResult::kCancelled:
      out.Abandon();
      WriteLineAndSpeak("Opera\xE7\xE3o cancelada.");
      return;
    case ImageCopyResult::kReadFailed:
      out.Abandon();
      ShowHeader();
      WriteLineAndSpeak(
          "Erro na leitura do disco: a c\xF3pia foi interrompida e nenhuma imagem "
          "foi gravada.");
      return;
    case ImageCopyResult::kWriteFailed:
    case ImageCopyResult::kCopied:
      break;
  }
  if (result == ImageCopyResult::kWriteFailed || !out.Commit(/*sync=*/true)) {
    const bool full = out.disk_full();
    out.Abandon();
    ShowHeader();
    WriteLineAndSpeak(full ? "Erro: n\xE3o h\xE1 espa\xE7o para a imagem em " + OutputFolder()
                           : "Erro ao gravar a imagem " + image);
    return;
  }
  ShowHeader();
  EjectDisc();
  SayMessage("ZFCPD10");
}

ImageCopyResult CopyVolumeBlocks(platform::VolumeReader& volume, int64_t total,
                                 platform::ReplacementFile& image,
                                 const std::function<bool(int64_t copied)>& between_blocks) {
  std::vector<char> block(kDiscCopyBlockSize);
  int64_t copied = 0;
  while (copied < total) {
    if (!between_blocks(copied)) return ImageCopyResult::kCancelled;
    const size_t wanted =
        static_cast<size_t>(std::min<int64_t>(kDiscCopyBlockSize, total - copied));
    const int64_t got = volume.ReadAt(static_cast<uint64_t>(copied), block.data(), wanted);
    // A short read ends the volume before its size: the image would be cut.
    if (got != static_cast<int64_t>(wanted)) return ImageCopyResult::kReadFailed;
    if (!image.Write(std::string_view(block.data(), wanted))) {
      return ImageCopyResult::kWriteFailed;
    }
    copied += got;
  }
  return ImageCopyResult::kCopied;
}

ImageCopyResult CopyVolumeAnsweringKeys(platform::VolumeReader& volume, int64_t total,
                                        platform::ReplacementFile& image) {
  uint32_t last_check = 0;
  return CopyVolumeBlocks(volume, total, image, [total, &last_check](int64_t copied) {
    return AnswerKeyDuringCopy(copied, total, last_check);
  });
}

std::string CopyProgressLine(int64_t copied, int64_t total) {
  const double percent = total > 0 ? static_cast<double>(copied) / total * 100 : 0;
  char number[64];
  std::snprintf(number, sizeof number, "%.15g", percent);
  std::string text(number);
  std::replace(text.begin(), text.end(), '.', ',');
  text = text.substr(0, 4);
  return text + "% concluido, " + std::to_string(copied / kMebibyte) + " MB de " +
         std::to_string(total / kMebibyte) + " MB copiados.";
}

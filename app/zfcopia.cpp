// Copying a disc into an image file.
#include "app/zfcopia.h"

#include <algorithm>
#include <cstdio>
#include <vector>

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

std::string CopyProgressLine(int64_t copied, int64_t total) {
  const double percent = total > 0 ? static_cast<double>(copied) / total * 100 : 0;
  char number[64];
  std::snprintf(number, sizeof number, "%.15g", percent);
  std::string text(number);
  std::replace(text.begin(), text.end(), '.', ',');
  text = text.substr(0, 4);
  constexpr int64_t kMebibyte = 1024 * 1024;
  return text + "% concluido, " + std::to_string(copied / kMebibyte) + " MB de " +
         std::to_string(total / kMebibyte) + " MB copiados.";
}

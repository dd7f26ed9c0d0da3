// Copying the disc in the optical drive into an image file in the output folder (disc menu key
// C): the program reads the volume itself, block by block; a key speaks the progress and ESC
// offers to cancel.
#ifndef ZENTAFLUX_APP_ZFCOPIA_H_
#define ZENTAFLUX_APP_ZFCOPIA_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/drives.h"
#include "platform/files.h"

// The whole operation: asks the image's name (the disc's label), copies, ejects, says how it
// ended. The image replaces a file of its name only once it is whole.
void CopyDiscToImage();

// Progress and cancelling answer within one block. Blocks of 64 KiB: smaller ones spend more
// in system calls than in copying (8 KiB blocks copy an image at 0.8 times dd's speed), and a
// block is still read in a twentieth of a second from a CD at 8x.
inline constexpr size_t kDiscCopyBlockSize = 65536;

enum class ImageCopyResult { kCopied, kCancelled, kReadFailed, kWriteFailed };

// Copies the first `total` bytes of the volume into `image`, one block after another; before
// each block `between_blocks`(bytes copied so far) runs, and false from it cancels. A read that
// fails, or a volume that ends before `total`, is kReadFailed; a write that fails is
// kWriteFailed. The image is neither committed nor abandoned here.
ImageCopyResult CopyVolumeBlocks(platform::VolumeReader& volume, int64_t total,
                                 platform::ReplacementFile& image,
                                 const std::function<bool(int64_t copied)>& between_blocks);

// CopyVolumeBlocks as the operation runs it: between blocks (no more often than every 20 ms) a
// key speaks the progress, and ESC then S cancels.
ImageCopyResult CopyVolumeAnsweringKeys(platform::VolumeReader& volume, int64_t total,
                                        platform::ReplacementFile& image);

// "12,5% concluido, 1 MB de 8 MB copiados.": the percentage's first four characters (decimal
// comma), then whole mebibytes.
std::string CopyProgressLine(int64_t copied, int64_t total);

#endif  // ZENTAFLUX_APP_ZFCOPIA_H_

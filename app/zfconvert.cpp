// File and folder conversion.
#include "app/zfconvert.h"

#include <filesystem>
#include <iostream>
#include <set>
#include <system_error>
#include <vector>

#include "app/zfcfg.h"
#include "app/zfformats.h"
#include "app/zfmsg.h"
#include "app/zfprograms.h"
#include "app/zfrunner.h"
#include "app/zfutils.h"
#include "console/kxcrt.h"
#include "console/mftdirs.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/system.h"
#include "speech/dialogs/kxedit.h"
#include "speech/dialogs/kxfilechooser.h"
#include "speech/dialogs/kxpopup.h"
#include "speech/kxfala.h"

namespace fs = std::filesystem;

namespace {

void NewLine() { std::cout << "\r\n" << std::flush; }

// The extension of a file's own name, lower case (a to z), without its dot; empty for none.
std::string ExtensionOf(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return platform::Cp1252LowerCase(name.substr(dot + 1));
}

std::string OutputFolderOnDisk() { return platform::NativePath(OutputFolder()); }

// After a successful conversion: the result said, then the offer to play it.
void AnnounceConverted(const std::string& shown_name, const std::string& output_on_disk) {
  PlayMessageWave("e_end");
  WriteLineAndSpeak(
      "Convers\xE3o conclu\xED"
      "da com sucesso.");
  WriteLineAndSpeak("O arquivo " + shown_name + " foi convertido e salvo em " + OutputFolder() +
                    ".");
  for (;;) {
    WriteLineAndSpeak("Deseja reproduzir o arquivo?");
    const char answer = platform::UpperAscii(static_cast<char>(WaitForKeySpoken()));
    if (answer == 'N') return;
    if (answer == 'S') break;
  }
  WriteLineAndSpeak("Reproduzindo; para parar, pressione ESC.");
  PlayMediaFile(output_on_disk);
}

// What became of the files of a folder conversion.
struct FolderRun {
  size_t converted = 0;
  size_t failed = 0;
  size_t cancelled = 0;
  size_t not_tried = 0;  // after a failure of the output's place
  RunFailure stopped_by = RunFailure::kNone;
  std::vector<std::string> left_out;  // shown names of files whose output this run had made
};

// What became of making a file's mirrored folder.
enum class Mirror {
  kReady,         // it is there
  kFolderFailed,  // it could not be made, through a fault of its own (a file in its way, a name
                  // too long, a folder above it that may not be written): only this file fails
  kPlaceFailed,   // the output folder is gone, may not be written, or its disk is full: every
                  // later file would fail too
};

// Makes the mirrored folder below the output folder, one level at a time. The output folder
// itself is never made: gone (a disk unmounted from under it, say), it is said so, and nothing
// is written where it was. `cause` tells why the output place failed.
Mirror MakeMirroredFolder(const std::string& output_folder, const std::string& mirrored,
                          RunFailure& cause) {
  cause = RunFailure::kNone;
  if (platform::IsFolderOnDisk(mirrored)) return Mirror::kReady;
  // Not made: the output place's fault when it has one, else the folder's own.
  const auto failed = [&](RunFailure place) {
    cause = place;
    return cause == RunFailure::kNone ? Mirror::kFolderFailed : Mirror::kPlaceFailed;
  };
  fs::path base = fs::path(output_folder).lexically_normal();
  if (!base.has_filename() && base != base.root_path()) base = base.parent_path();  // a final "/"
  fs::path level = base;
  for (const fs::path& part : fs::path(mirrored).lexically_relative(base)) {
    if (part.empty() || part == "." || part == "..") break;  // not below it: judged as it stands
    level /= part;
    if (platform::IsFolderOnDisk(level.string())) continue;
    const platform::FolderMade made = platform::MakeFolder(level.string());
    if (made == platform::FolderMade::kNoRoom) return failed(RunFailure::kDiskFull);
    if (made != platform::FolderMade::kMade) return failed(OutputPlaceProblem(output_folder));
  }
  if (platform::IsFolderOnDisk(mirrored)) return Mirror::kReady;
  return failed(OutputPlaceProblem(output_folder));
}

// "1 arquivo" or "<n> arquivos".
std::string FileCount(size_t n) { return std::to_string(n) + (n == 1 ? " arquivo" : " arquivos"); }

// The folder conversion's closing lines: success only when every file found was converted;
// then how many were, and what became of the others.
void SayFolderRun(const FolderRun& run, size_t found) {
  if (run.converted == found) WriteLineAndSpeak("Convers\xE3o bem sucedida!");
  WriteLineAndSpeak(std::to_string(run.converted) + " arquivos foram convertidos e salvos em \"" +
                    OutputFolder() + "\".");
  if (run.failed > 0) WriteLineAndSpeak("Erro na convers\xE3o de " + FileCount(run.failed) + ".");
  SayRunFailure(run.stopped_by);
  if (run.not_tried > 0) {
    WriteLineAndSpeak("A convers\xE3o foi interrompida; " + FileCount(run.not_tried) +
                      (run.not_tried == 1 ? " ficou" : " ficaram") + " sem converter.");
  }
  if (run.cancelled > 0) {
    WriteLineAndSpeak(FileCount(run.cancelled) +
                      (run.cancelled == 1 ? " foi cancelado." : " foram cancelados."));
  }
  if (!run.left_out.empty()) {
    std::string names;
    for (const std::string& name : run.left_out) names += (names.empty() ? "" : ", ") + name;
    const bool one = run.left_out.size() == 1;
    WriteLineAndSpeak(FileCount(run.left_out.size()) +
                      (one ? " foi deixado de lado, pois seu nome de sa\xED"
                             "da j\xE1 foi usado por outro: "
                           : " foram deixados de lado, pois seus nomes de sa\xED"
                             "da j\xE1 foram usados por outros: ") +
                      names + ".");
  }
}

}  // namespace

bool HasFormatExtension(const std::string& name, const std::string& format) {
  const std::string extension = ExtensionOf(name);
  const std::string wanted = platform::Cp1252LowerCase(format);
  if (extension.empty() || wanted.empty()) return false;
  return extension == wanted || (wanted == "rmvb" && extension == "rm");
}

std::string MirroredFolder(const std::string& output_folder_on_disk,
                           const std::string& file_on_disk) {
  const fs::path folder = fs::path(AbsoluteFileArgument(file_on_disk)).parent_path();
  return (fs::path(output_folder_on_disk + "/" + folder.string())).lexically_normal().string();
}

void ConvertFile() {
  ShowHeader();
  SayMessage("ZFCONVARQ");
  NewLine();
  SayMessage("ZFNOMEARQ");
  ReserveLines(10);
  std::string input, input_on_disk;
  ReadFileName(10, input, &input_on_disk);
  if (!CheckInputFile(input, input_on_disk)) return;

  // The proposed name is the input's; left as it is, it keeps the input's own bytes (a name
  // that the screen shows only approximately).
  const std::string proposed = StripExtension(ExtractAfterLastBackslash(input));
  std::string name = proposed;
  NewLine();
  SayMessage("ZFEDITARQ");
  EditField(name, GetCursorColumn(), GetCursorRow(), 103, true);
  NewLine();
  if (name.empty()) {
    SayMessage("ZFDESIST");
    return;
  }
  const std::string name_on_disk = name == proposed
                                       ? StripExtension(fs::path(input_on_disk).filename().string())
                                       : platform::NativePath(name);

  ShowHeader();
  SayMessage("ZFSELDEST");
  std::string format;
  if (!ChooseTargetFormat(format)) return;
  const std::string extension = platform::Cp1252LowerCase(format);
  if (IsAudioFormat(extension)) AskAudioOptions();

  const std::string output_on_disk = OutputFolderOnDisk() + "/" + name_on_disk + "." + extension;
  ShowHeader();
  if (RefuseSameFile(input_on_disk, output_on_disk)) return;
  SayMessage("ZFOKCONV");
  ConverterJob job;
  job.arguments = ConversionArguments(input_on_disk, format, output_on_disk);
  job.output_on_disk = output_on_disk;
  job.progress_file_on_disk = input_on_disk;
  job.progress_name = input;
  RunReport report;
  const RunResult result = RunConverter(job, &report);
  if (result == RunResult::kCancelled) return;
  ShowHeader();
  if (result == RunResult::kSucceeded) {
    AnnounceConverted(name + "." + extension, output_on_disk);
  } else {
    SayMessage("ZFERRCONV");
    SayRunFailure(report.failure);
  }
}

void ConvertFolder() {
  ShowHeader();
  SayMessage("ZFCONVDIR");
  NewLine();
  SayMessage("ZFNOMEDIR");
  std::string folder, folder_on_disk;
  ReadLineSpoken(folder);
  if (folder.empty()) ChooseFavouriteFolder(folder, &folder_on_disk);
  if (folder.empty()) return;
  if (folder_on_disk.empty()) folder_on_disk = platform::NativePath(folder);
  std::error_code ec;
  if (!fs::is_directory(folder_on_disk, ec)) {
    SayMessage("ZFINDIR");
    return;
  }

  ShowHeader();
  SayMessage("ZFSELORIG");
  std::string source, target;
  if (!ChooseTargetFormat(source, FormatRole::kSource)) return;
  SayMessage("ZFSELDEST");
  ShowHeader();
  if (!ChooseTargetFormat(target)) return;
  if (IsAudioFormat(target)) AskAudioOptions();

  // Listed from its absolute path, so that every file's path names it wherever the current
  // folder is.
  std::vector<ListedFile> files;
  ListFilesRecursiveOnDisk(AbsoluteFileArgument(folder_on_disk), files);
  if (files.empty()) {
    WriteLineAndSpeak("Diret\xF3rio vazio. Sinto muito.");
    return;
  }
  // A hidden temporary a killed conversion left behind is no file of the user's.
  std::vector<const ListedFile*> matching;
  for (const ListedFile& file : files) {
    if (HasFormatExtension(file.path_on_disk, source) &&
        !platform::IsHiddenTemporaryName(fs::path(file.path_on_disk).filename().string())) {
      matching.push_back(&file);
    }
  }
  ShowHeader();
  if (matching.empty()) {
    WriteLineAndSpeak("N\xE3o foi encontrado nenhum arquivo do tipo " + source +
                      " neste diret\xF3rio.");
    return;
  }

  // The folder's own name (a trailing "/" is not part of it).
  std::string trimmed = folder;
  while (trimmed.size() > 1 && trimmed.back() == platform::kPathSeparator) trimmed.pop_back();
  std::string name = ExtractAfterLastBackslash(trimmed);
  SayMessage("ZFEDITDIR");
  EditField(name, GetCursorColumn(), GetCursorRow(), 80, true);
  NewLine();
  if (name.find(platform::kPathSeparator) != std::string::npos) {
    WriteLineAndSpeak("Diret\xF3rio d\xE9ve ser um nome sem caminho absoluto.");
    return;
  }

  SayMessage("ZFCVND");
  WriteAndSpeak(std::to_string(matching.size()));
  SayMessage("ZFNARQVS");
  SayMessage("ZFOKCONV");
  const std::string extension = platform::Cp1252LowerCase(target);
  const std::string output_folder = OutputFolderOnDisk();
  FolderRun run;
  std::set<std::string> made;  // the outputs this run put in place, never replaced by it
  // The output place failed: the file fails, and the run ends there, with its cause.
  const auto stop = [&](RunFailure cause, size_t at) {
    ++run.failed;
    run.stopped_by = cause;
    run.not_tried = matching.size() - at - 1;
  };
  for (size_t next = 0; next < matching.size(); ++next) {
    const ListedFile* file = matching[next];
    PlayClick();
    const std::string mirrored = MirroredFolder(output_folder, file->path_on_disk);
    RunFailure cause = RunFailure::kNone;
    const Mirror mirror = MakeMirroredFolder(output_folder, mirrored, cause);
    if (mirror == Mirror::kPlaceFailed) {
      stop(cause, next);
      break;
    }
    if (mirror == Mirror::kFolderFailed) {
      WriteLineAndSpeak("Um erro inesperado est\xE1 impedindo a cria\xE7\xE3o do diret\xF3rio: " +
                        platform::ProgramText(mirrored));
      ++run.failed;
      continue;
    }
    const std::string stem = StripExtension(fs::path(file->path_on_disk).filename().string());
    const std::string output = mirrored + "/" + stem + "." + extension;
    if (RefuseSameFile(file->path_on_disk, output)) continue;
    if (made.count(output) != 0) {
      run.left_out.push_back(ExtractAfterLastBackslash(file->path));
      continue;
    }
    ConverterJob job;
    job.arguments = ConversionArguments(file->path_on_disk, target, output);
    job.output_on_disk = output;
    job.progress_file_on_disk = file->path_on_disk;
    job.progress_name = ExtractAfterLastBackslash(file->path);
    RunReport report;
    const RunResult result = RunConverter(job, &report);
    if (result == RunResult::kSucceeded) {
      ++run.converted;
      made.insert(output);
    } else if (result == RunResult::kFailed) {
      // A full disk ends the run (every later file would meet it too); a mirrored folder gone
      // or locked is this file's own fault, unless the output folder itself is.
      cause = report.failure;
      if (cause == RunFailure::kFolderGone || cause == RunFailure::kNoPermission) {
        cause = OutputPlaceProblem(output_folder);
      }
      if (IsOutputPlaceFailure(cause)) {
        stop(cause, next);
        break;
      }
      ++run.failed;
    } else {
      ++run.cancelled;
      SayMessage("ZFOPINT");
      SayMessage("ZFDESCAN");
      if (platform::UpperAscii(static_cast<char>(WaitForKeySpoken())) == 'S') return;
    }
  }
  ShowHeader();
  SayFolderRun(run, matching.size());
}

// Joining a video DVD's title files and converting them.
#include "app/zfdvdconv.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/zfcfg.h"
#include "app/zfdiscos.h"
#include "app/zfdvd.h"
#include "app/zfformats.h"
#include "app/zfmsg.h"
#include "app/zfprograms.h"
#include "app/zfrunner.h"
#include "app/zfutils.h"
#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "platform/system.h"
#include "speech/kxfala.h"

namespace fs = std::filesystem;

namespace {

void NewLine() { std::cout << "\r\n" << std::flush; }

void SayNoVideoDisc() {
  WriteLineAndSpeak(
      "N\xE3o foi poss\xEDvel encontrar um disco de v\xED"
      "deo nesta unidade.");
  WriteLineAndSpeak("Verifique se o disco est\xE1 presente na unidade.");
}

// The title files of the drive's disc, having said why when there are none to join.
std::vector<std::string> FindTitleFiles(const std::string& drive) {
  // Mount point, VIDEO_TS folder and title list are looked up in turn. An empty result means the
  // user has already been told why, so the caller adds no message of its own.
  const std::string mount_point = GetDiscMountPoint(drive);
  if (mount_point.empty()) {
    WriteLineAndSpeak("O disco da unidade " + platform::ShownFileName(drive) +
                      " n\xE3o est\xE1 montado.");
    WriteLineAndSpeak("Monte o disco e tente novamente.");
    return {};
  }
  const std::string video_folder = FindVideoFolder(mount_point);
  std::vector<std::string> titles;
  // Without a video folder `titles` stays empty, so a missing folder and a folder without titles
  // share the one message below.
  if (!video_folder.empty()) titles = ListTitleFiles(video_folder);
  if (titles.empty()) SayNoVideoDisc();
  return titles;
}

void SayWriteFailure(const std::string& joined, const platform::ReplacementFile& output) {
  WriteLineAndSpeak("Erro ao gravar o arquivo " + joined + ".");
  // The cause is added only for a full disk; other write errors get just the line above.
  if (output.disk_full()) SayRunFailure(RunFailure::kDiskFull);
}

}  // namespace

std::string FindVideoFolder(const std::string& mount_point_on_disk) {
  // The error code forms keep a folder that cannot be listed from throwing; it then counts as
  // having no VIDEO_TS.
  std::error_code ec;
  for (fs::directory_iterator it(mount_point_on_disk, ec), end; !ec && it != end;
       it.increment(ec)) {
    // Kept apart from `ec` so that one entry whose kind cannot be told does not end the search.
    std::error_code kind_error;
    if (platform::UpperAscii(it->path().filename().string()) == "VIDEO_TS" &&
        it->is_directory(kind_error)) {
      return it->path().string();
    }
  }
  return {};
}

std::vector<std::string> ListTitleFiles(const std::string& video_folder_on_disk) {
  std::vector<std::string> titles;
  std::error_code ec;
  for (fs::directory_iterator it(video_folder_on_disk, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string upper = platform::UpperAscii(name);
    std::error_code kind_error;
    // The length test must come first: for a shorter name size() - 4 would wrap around to a huge
    // position and compare() would throw.
    if (upper.size() < 4 || upper.compare(upper.size() - 4, 4, ".VOB") != 0) continue;
    // At least four characters are certain here, so name[0] exists. This drops hidden files such
    // as "._VTS_01_1.VOB" and folders with a .VOB name.
    if (name[0] == '.' || !it->is_regular_file(kind_error)) continue;
    // The underscore matters: "VTS_01_0.VOB" is left out as a menu, while a name like
    // "VTS_01_10.VOB" stays.
    if (upper == "VIDEO_TS.VOB" || upper.find("_0.VOB") != std::string::npos) continue;
    titles.push_back(it->path().string());
  }
  // Directory order is arbitrary here; the player's order is the names' (VTS_01_1, VTS_01_2,
  // VTS_02_1...), in any letter case.
  std::sort(titles.begin(), titles.end(), [](const std::string& a, const std::string& b) {
    // All the paths share one parent folder, so comparing them whole comes down to comparing the
    // file names.
    return platform::UpperAscii(a) < platform::UpperAscii(b);
  });
  return titles;
}

platform::AppendResult AppendFileToOutput(const std::string& path_on_disk,
                                          platform::ReplacementFile& output) {
  return output.AppendFile(path_on_disk, [] { PauseMilliseconds(0); });
}

bool JoinTitleFiles(const std::vector<std::string>& titles, const std::string& joined) {
  platform::ReplacementFile output;
  if (!output.Begin(joined)) {
    WriteLineAndSpeak("N\xE3o foi poss\xEDvel criar o arquivo " + joined + ".");
    // The message above takes the Windows-1252 name, while the failure check needs the same name
    // as the disk has it.
    SayRunFailure(BeginFailure(output, platform::NativePath(joined)));
    return false;
  }
  for (const std::string& title : titles) {
    switch (AppendFileToOutput(title, output)) {
      case platform::AppendResult::kAppended:
      // A title that is gone since the folder was listed is passed over and the join goes on with
      // the next one.
      case platform::AppendResult::kMissing:
        break;
      case platform::AppendResult::kReadFailed:
        WriteLineAndSpeak("Erro ao ler o arquivo " +
                          platform::ProgramText(fs::path(title).filename().string()) +
                          " do disco.");
        // Leaving before Commit means that an earlier file named `joined` is not replaced by a
        // partial join.
        return false;
      case platform::AppendResult::kWriteFailed:
        SayWriteFailure(joined, output);
        return false;
    }
  }
  // The last step can fail too, and is reported like any other write error. Only after it succeeds
  // does the caller eject the disc.
  if (!output.Commit(/*sync=*/true)) {
    SayWriteFailure(joined, output);
    return false;
  }
  return true;
}

void ConvertVideoDisc() {
  ShowHeader();
  WriteLineAndSpeak("Converter um DVD");
  NewLine();
  const std::string drive = FindOpticalDrive();
  // Only -1 stops here. A folder without files gives 0, goes on, and is reported by FindTitleFiles
  // as holding no video disc.
  if (GetDriveSize(drive) == -1) {
    // A drive the user may not open is said so; no drive and no disc are one case here.
    const platform::DriveStatus status = GetDriveStatus(drive);
    if (status == platform::DriveStatus::kNoPermission) {
      SayDriveProblem(drive, status);
    } else {
      WriteLineAndSpeak("N\xE3o h\xE1 disco presente nesta unidade.");
    }
    return;
  }
  const std::vector<std::string> titles = FindTitleFiles(drive);
  if (titles.empty()) return;

  ShowHeader();
  SayMessage("ZFSELDEST");
  std::string format;
  // ChooseTargetFormat has already said why it gave no format, so leaving silently is enough.
  // Nothing has been written yet.
  if (!ChooseTargetFormat(format)) return;
  format = platform::UpperAscii(format);
  // Asked once, before the long extraction.
  if (IsAudioFormat(format)) AskAudioOptions();

  // The label is spoken as it stands, and only the proposed file name is altered: a disc labelled
  // "A/B" is announced so but offered as "A-B".
  const std::string label = GetVolumeLabel(drive);
  std::string name = LabelAsFileName(label);
  ShowHeader();
  WriteLineAndSpeak("O disco " + label + " foi encontrado.");
  const bool named = EditOutputFileName(name, 80, [] {
    WriteLineAndSpeak(
        "Edite o nome de sa\xED"
        "da do disco (Enter mant\xE9m padr\xE3o):");
  });
  if (!named) {
    SayMessage("ZFDESIST");
    return;
  }
  // Two forms of each path are needed: `joined` for messages and JoinTitleFiles, the on-disk forms
  // for file checks and the converter. With the name "FILME" and format "MP4" the files are
  // FILME.VOB and FILME.MP4; no format table holds VOB, so the two never coincide.
  const std::string joined = OutputFolder() + "/" + name + ".VOB";
  const std::string joined_on_disk = platform::NativePath(joined);
  const std::string output_on_disk =
      platform::NativePath(OutputFolder() + "/" + name + "." + format);
  // A stand-in disc folder may be the output folder itself: a title file is never overwritten.
  for (const std::string& title : titles) {
    if (RefuseSameFile(title, joined_on_disk)) return;
  }

  WriteLineAndSpeak("Iniciando a extra\xE7\xE3o do disco. Isso pode levar alguns minutos.");
  if (!JoinTitleFiles(titles, joined)) return;
  // Ejecting has to wait for the join, which reads the titles from the disc; from here on only the
  // joined copy is used.
  EjectDisc();
  PlayMessageWave("e_end");
  WriteLineAndSpeak(
      "Extra\xE7\xE3o do disco foi conclu\xED"
      "da com sucesso.");
  NewLine();
  WriteLineAndSpeak("Convertendo disco para o formato " + format + ", por favor, aguarde.");

  ConverterJob job;
  // The input is the joined file, not the titles, so the conversion works with the disc already
  // out. This function does not delete the joined .VOB afterwards, whatever the result.
  job.arguments = ConversionArguments(joined_on_disk, format, output_on_disk);
  job.output_on_disk = output_on_disk;
  RunReport report;
  const RunResult result = RunConverter(job, &report);
  // A cancel has been said as such ("Opera\xE7\xE3o cancelada."): it is no error.
  if (result != RunResult::kFailed) return;
  WriteLineAndSpeak("Erro na convers\xE3o do disco.");
  // The report names the cause; it is looked at only on this path, after a failed run.
  SayRunFailure(report.failure);
  WriteLineAndSpeak("Opera\xE7\xE3o cancelada.");
}

// Data and audio disc compilation.
#include "app/zfdados.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <system_error>

#include "app/zfcfg.h"
#include "app/zfdiscos.h"
#include "app/zfdvd.h"
#include "app/zfmsg.h"
#include "app/zfprograms.h"
#include "app/zfutils.h"
#include "burner/burner_status.h"
#include "console/kxcrt.h"
#include "console/mftdirs.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/window.h"
#include "speech/dialogs/kxedit.h"
#include "speech/dialogs/kxpopup.h"
#include "speech/kxfala.h"

namespace fs = std::filesystem;

std::vector<std::string> CompilationList;
std::string StagingFolder;
std::string DiscName;
char CompilationMode = 'D';
bool CompilationActive = false;
std::vector<std::string> ChosenFileList;

namespace {

// Bytes of the regular files at or below `path` (links count as nothing: they are copied as
// links).
uint64_t SizeOf(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || fs::is_symlink(status)) return 0;
  if (fs::is_regular_file(status)) {
    const uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
  }
  uint64_t total = 0;
  if (fs::is_directory(status)) {
    fs::recursive_directory_iterator it(path, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code entry_error;
      if (it->is_regular_file(entry_error) && !it->is_symlink(entry_error)) {
        total += it->file_size(entry_error);
      }
    }
  }
  return total;
}

// Copies a file to a name that must not exist yet.
bool CopyNewFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  return fs::copy_file(from, to, fs::copy_options::none, ec) && !ec;
}

bool g_removal_at_end_registered = false;

// The staging folder's hold, while there is one: another copy's start, or its burn, takes a
// folder nobody holds for one a killed program left.
std::unique_ptr<platform::FolderHold> g_staging_hold;

// The system's temporary folder, as TMPDIR names it (the system's bytes).
std::string TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

// Entries the last staging copied: the counts said of the disc.
size_t g_staged_entries = 0;

// Run by the program's end, which forgets its handlers once it has run them.
void RemoveStagingFolderAtEnd() {
  g_removal_at_end_registered = false;
  RemoveStagingFolder();
}

void NewLine() { std::cout << "\r\n" << std::flush; }

// Asks the disc's name until there is one: the burner would label a disc without one
// "ISOIMAGE", and the screens would say nothing for it. False after ESC on an empty name.
bool EditDiscName(const char* question) {
  for (;;) {
    WriteLineAndSpeak(question);
    const uint8_t key = EditField(DiscName, GetCursorColumn(), GetCursorRow(), 11, true);
    NewLine();
    if (!DiscName.empty()) return true;
    if (key == 27) return false;
  }
}

// Names in one line: "a.txt, b.txt" (the report's names are shown forms already).
std::string JoinNames(const std::vector<std::string>& names) {
  std::string line;
  for (const std::string& name : names) line += (line.empty() ? "" : ", ") + name;
  return line;
}

std::string Megabytes(uint64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

// Empties the staging folder for another try, keeping the folder itself.
void ClearStagingFolder() {
  std::error_code ec;
  const fs::path root = platform::NativePath(StagingFolder);
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code remove_error;
    fs::remove_all(it->path(), remove_error);
  }
}

// An entry's name as the staging folder will hold it (the system's bytes).
std::string EntryName(const std::string& entry) {
  std::string name = ExtractAfterLastBackslash(entry);
  if (!name.empty() && name.back() == platform::kPathSeparator) name.pop_back();
  return name;
}

// Adds an entry by its absolute path as the system names it (the current folder may change
// before the burn, and a name Windows-1252 cannot hold must still be found).
void AddEntry(const std::string& name_on_disk) {
  CompilationList.push_back(AbsoluteFileArgument(name_on_disk));
  SayMessage("ZFOK");
}

}  // namespace

StagingReport StageEntries(const std::vector<std::string>& entries, const std::string& staging,
                           bool audio, const std::function<void()>& distributing) {
  StagingReport report;
  const fs::path root = platform::NativePath(staging);
  std::error_code ec;
  for (const std::string& entry : entries) report.needed += SizeOf(entry);
  // An audio disc may hold every file twice: in its folder and in the root.
  if (audio) report.needed *= 2;
  const fs::space_info space = fs::space(root, ec);
  report.available = ec ? 0 : space.available;
  if (ec || report.needed > report.available) {
    report.no_space = true;
    return report;
  }

  // Names as the file system holds them: two names Windows-1252 shows alike may differ.
  std::set<std::string> taken;
  for (const std::string& entry : entries) {
    std::error_code kind_error;
    const bool file = fs::is_regular_file(entry, kind_error);
    if (!file && !fs::is_directory(entry, kind_error)) {
      report.missing.push_back(platform::ShownFileName(entry));
      continue;
    }
    const std::string name = EntryName(entry);
    if (!taken.insert(name).second) {
      report.duplicates.push_back(platform::ShownFileName(name));
      continue;
    }
    if (file ? !CopyNewFile(entry, root / name) : !CopyFolderTree(entry, root.string())) {
      report.failed.push_back(platform::ShownFileName(entry));
    } else {
      ++report.staged;
    }
  }

  if (audio && report.failed.empty()) {
    if (distributing) distributing();
    std::vector<ListedFile> files;
    ListFilesRecursive(staging, files);
    const size_t prefix = staging.size() + 1;
    for (const ListedFile& file : files) {
      const std::string relative = file.path.substr(prefix);
      if (relative.find(platform::kPathSeparator) == std::string::npos) continue;  // in the root
      const fs::path source = file.path_on_disk;
      if (!taken.insert(source.filename().string()).second) {
        report.duplicates.push_back(relative);
      } else if (!CopyNewFile(source, root / source.filename())) {
        report.failed.push_back(relative);
      }
    }
  }
  report.ok = report.failed.empty();
  return report;
}

std::vector<std::string> CompilationBurnArguments(char mode, const std::string& drive_argument,
                                                  const std::string& staging,
                                                  const std::string& name) {
  // The staging folder and the disc's name are program texts; the burner takes them as the
  // system names them.
  return {mode == 'A' ? "--burn-audio" : "-burn-data",
          drive_argument,
          "-file:" + platform::NativePath(staging),
          "-name:" + platform::NativePath(name),
          "-speed",
          "4",
          "-close",
          "-eject"};
}

void RemoveStagingFolder() {
  if (StagingFolder.empty()) return;
  std::error_code ec;
  fs::remove_all(platform::NativePath(StagingFolder), ec);
  StagingFolder.clear();
  g_staging_hold.reset();
}

void RemoveLeftStagingFolders() {
  platform::RemoveLeftFolders(TemporaryFolder(), kStagingFolderPrefix);
}

void CreateDataDisc() {
  CompilationActive = false;
  ShowHeader();
  SayMessage("ZFDD1");
  NewLine();
  // Nothing is compiled when there is no drive to burn it onto.
  if (FindBurnerDrive().empty()) return;
  DiscName.clear();
  if (!EditDiscName("Informe um nome para o disco (at\xE9 11 letras):")) {
    SayMessage("ZFDESIST");
    return;
  }
  const std::string temp = platform::ProgramText(TemporaryFolder());
  StagingFolder = platform::MakeHeldFolder(temp, kStagingFolderPrefix, g_staging_hold);
  // Closing the window in the middle of a compilation ends the program from inside a wait: the
  // staging folder goes with it, once the burner that reads it has stopped.
  if (!g_removal_at_end_registered) {
    platform::AddEndHandler(&RemoveStagingFolderAtEnd, platform::EndStep::kRemoveFiles);
    g_removal_at_end_registered = true;
  }
  if (StagingFolder.empty()) {
    WriteLineAndSpeak("Erro: n\xE3o foi poss\xEDvel criar a pasta tempor\xE1ria do disco em " +
                      temp);
    return;
  }
  ShowHeader();
  CompilationActive = true;
  CompilationList.clear();
  ChosenFileList.clear();
  while (CompilationActive) RunCompilationRound();
}

void RunCompilationRound() {
  ShowHeader();
  WriteLineAndSpeak("Criando disco de dados");
  NewLine();
  SetBackgroundColor(1);
  SayMessage("ZFQUOP");
  SetBackgroundColor(0);
  uint8_t key = 0, code = 0;
  ReadCharEcho(key, code);
  NewLine();
  char command = static_cast<char>(key);
  if (key == 0 && (code == 72 || code == 80)) {
    const int32_t item = ShowCompilationMenu();
    if (item < 1 || item > 4) return;
    command = "ADFN"[item - 1];
  } else if (key == 27) {
    WriteLineAndSpeak("Deseja criar o disco agora? (sim, n\xE3o ou ESC.)");
    const uint8_t answer = WaitForKey();
    if (answer == 27) return;
    SpeakChar(answer);
    if (platform::UpperAscii(static_cast<char>(answer)) == 'S') {
      if (CompilationList.empty()) {
        WriteLineAndSpeak(
            "Imposs\xEDvel! Nenhum arquivo ou diret\xF3rio foi adicionado a grava\xE7\xE3o.");
        return;
      }
      // What could not be staged is said, and the list stays for another try.
      if (!StageCompilation()) return;
      BurnCompilation();
    } else {
      std::error_code ec;
      fs::current_path(HomeFolder, ec);
    }
    RemoveStagingFolder();
    CompilationActive = false;
    return;
  }
  switch (platform::UpperAscii(command)) {
    case 'A':
      AddFileToCompilation();
      break;
    case 'D':
      AddFolderToCompilation();
      break;
    case 'F':
      BrowseCompilation();
      break;
    case 'N':
      RenameDisc();
      break;
    default:
      SayMessage("ZFOPINV");
      SayMessage("ZFAJCONOP");
      break;
  }
}

int32_t ShowCompilationMenu() {
  OpenPopupMenu(GetCursorColumn(), GetCursorRow(), 58, 10, 5);
  AddPopupItem("", "  A - Adicionar arquivo");
  AddPopupItem("", "  D - Adicionar diret\xF3rio");
  AddPopupItem("", "  F - Folhear estrutura do disco");
  AddPopupItem("", "  N - Alterar nome do disco");
  return RunPopupMenu();
}

void AddFileToCompilation() {
  ShowHeader();
  WriteLineAndSpeak("Adicionar arquivo");
  NewLine();
  WriteLineAndSpeak("Informe o nome do arquivo a adicionar:");
  ReserveLines(10);
  std::string name;
  ReadLineSpoken(name);
  std::string name_on_disk;
  if (name.empty()) PickFileFromCurrentFolder(name, &name_on_disk);
  if (name_on_disk.empty() && !name.empty()) name_on_disk = platform::NativePath(name);
  if (CheckInputFile(name, name_on_disk)) AddEntry(name_on_disk);
}

void AddFolderToCompilation() {
  ShowHeader();
  WriteLineAndSpeak("Informe o nome do diret\xF3rio a adicionar:");
  std::string folder, folder_on_disk;
  ReadLineSpoken(folder);
  if (folder.empty()) ChooseFavouriteFolder(folder, &folder_on_disk);
  if (folder_on_disk.empty()) folder_on_disk = platform::NativePath(folder);
  std::error_code ec;
  if (!folder.empty() && fs::is_directory(folder_on_disk, ec)) {
    AddEntry(folder_on_disk);
  } else {
    SayMessage("ZFINDIR");
  }
}

void BrowseCompilation() {
  ShowHeader();
  if (CompilationList.empty()) {
    WriteLineAndSpeak("A lista de dados est\xE1 vazia.");
    return;
  }
  WriteLineAndSpeak("Folheando estrutura do disco.");
  WriteLineAndSpeak("Use as setas e tecle Enter para escolher uma op\xE7\xE3o; ESC para voltar.");
  ShowHeader();
  RemoveEmptyEntries();
  OpenPopupMenu(GetCursorColumn(), GetCursorRow(), 58, 10, 5);
  for (const std::string& entry : CompilationList) {
    AddPopupItem("", platform::ShownFileName(entry));
  }
  const int32_t item = RunPopupMenu();
  if (item > 0) AskEntryAction(static_cast<size_t>(item - 1));
}

void AskEntryAction(size_t index) {
  ShowHeader();
  WriteLineAndSpeak("O que fazer com este dado?");
  OpenPopupMenu(GetCursorColumn(), GetCursorRow(), 58, 10, 5);
  AddPopupItem("", "Apagar");
  if (RunPopupMenu() == 1) {
    if (index < CompilationList.size()) CompilationList[index].clear();
    RemoveEmptyEntries();
  } else {
    PlayBeep();
  }
}

void RemoveEmptyEntries() {
  CompilationList.erase(std::remove(CompilationList.begin(), CompilationList.end(), ""),
                        CompilationList.end());
}

void RenameDisc() {
  ShowHeader();
  const std::string previous = DiscName;
  if (!EditDiscName("Edite o nome do disco:")) {
    DiscName = previous;
    SayMessage("ZFDESIST");
    return;
  }
  SayMessage("ZFOK");
}

bool StageCompilation() {
  ShowHeader();
  NewLine();
  do {
    WriteLineAndSpeak(
        "Pressione: D para gravar um disco de dados, ou A para gravar um disco de \xE1udio.");
    CompilationMode = platform::UpperAscii(static_cast<char>(WaitForKeySpoken()));
  } while (CompilationMode != 'D' && CompilationMode != 'A');
  WriteLineAndSpeak("Preparando disco para grava\xE7\xE3o. Isto pode levar alguns minutos.");
  // What killed programs left would take room this disc needs.
  RemoveLeftStagingFolders();
  const StagingReport report = StageEntries(CompilationList, StagingFolder, CompilationMode == 'A',
                                            [] { WriteLineAndSpeak("Distribuindo faixas..."); });
  g_staged_entries = report.staged;
  if (report.no_space) {
    WriteLineAndSpeak("Erro: espa\xE7o insuficiente para preparar o disco: s\xE3o precisos " +
                      Megabytes(report.needed) + " e h\xE1 " + Megabytes(report.available) +
                      " livres em " + StagingFolder);
    return false;
  }
  if (!report.missing.empty()) {
    WriteLineAndSpeak("N\xE3o encontrados, n\xE3o ser\xE3o gravados: " + JoinNames(report.missing));
  }
  if (!report.duplicates.empty()) {
    WriteLineAndSpeak("Nomes repetidos, n\xE3o ser\xE3o gravados: " + JoinNames(report.duplicates));
  }
  if (!report.failed.empty()) {
    WriteLineAndSpeak("Erro: n\xE3o foi poss\xEDvel copiar para o disco: " +
                      JoinNames(report.failed));
    ClearStagingFolder();
    return false;
  }
  return true;
}

void BurnCompilation() {
  const std::string count = std::to_string(g_staged_entries);
  ShowHeader();
  WriteLineAndSpeak("Disco gerado com sucesso.");
  NewLine();
  WriteLineAndSpeak(count + " arquivos e diret\xF3rios adicionados ao disco.");
  NewLine();
  SayMessage("ZFID5");
  NewLine();
  SayMessage("ZFCPD5");
  WriteLineAndSpeak(DiscName);
  WriteLineAndSpeak("Total de arquivos e diret\xF3rios a gravar: " + count);
  WriteLineAndSpeak("Pressione Enter para continuar ou ESC para cancelar.");
  const uint8_t key = WaitForKey();
  SpeakChar(key);
  if (key == 27) {
    WriteLineAndSpeak("Opera\xE7\xE3o cancelada.");
    return;
  }
  const std::string drive = FindOpticalDrive();
  WriteLineAndSpeak("Por favor, insira um disco em branco e leg\xEDvel na unidade " +
                    platform::ShownFileName(drive));
  WriteLineAndSpeak("Pressione Enter ap\xF3s inserir o disco.");
  WaitForKey();
  const std::string device = FindBurnerDrive();
  if (device.empty()) return;
  SetConsoleTitle("Zentaflux - Gravando disco " + DiscName);
  const int status =
      RunDiscBurner(CompilationBurnArguments(CompilationMode, device, StagingFolder, DiscName));
  ShowHeader();
  if (status == 0) {
    WriteLineAndSpeak(
        "Processo de grava\xE7\xE3o foi conclu\xED"
        "do.");
    if (CompilationMode == 'D') {
      WriteLineAndSpeak(count + " arquivos e diret\xF3rios foram gravados no disco " + DiscName);
    } else {
      WriteLineAndSpeak(count + " arquivos gravados no disco de \xE1udio.");
    }
  } else if (CompilationMode == 'A' && status == burner::kExitNothingToBurn) {
    WriteLineAndSpeak("Erro: nenhum arquivo de \xE1udio foi encontrado para o disco.");
  } else {
    WriteLineAndSpeak("Erro: a grava\xE7\xE3o do disco falhou.");
  }
  CompilationList.clear();
  std::error_code ec;
  fs::current_path(HomeFolder, ec);
}

void PickFileFromCurrentFolder(std::string& name, std::string* name_on_disk) {
  // The current folder's visible files, in the order of their shown names; each item keeps its
  // name on disk, which a name Windows-1252 cannot hold ("????.txt") needs to be found again.
  struct Listed {
    std::string shown, on_disk;
  };
  std::vector<Listed> files;
  std::error_code ec;
  for (fs::directory_iterator it(fs::current_path(ec), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code type_error;
    const std::string file = it->path().filename().string();
    if (file.empty() || file[0] == '.' || !it->is_regular_file(type_error)) continue;
    if (!IsInChosenList(file)) files.push_back({platform::ShownFileName(file), file});
  }
  std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) {
    const std::string first = platform::Cp1252LowerCase(a.shown);
    const std::string second = platform::Cp1252LowerCase(b.shown);
    return first != second ? first < second : a.on_disk < b.on_disk;
  });
  OpenPopupMenu(GetCursorColumn(), GetCursorRow(), 58, 10, 1);
  for (const Listed& file : files) AddPopupItem("", file.shown);
  const int32_t item = RunPopupMenu();
  const bool chosen = item >= 1 && item <= static_cast<int32_t>(files.size());
  name = chosen ? files[item - 1].shown : std::string();
  const std::string on_disk = chosen ? files[item - 1].on_disk : std::string();
  if (name_on_disk != nullptr) *name_on_disk = on_disk;
  ChosenFileList.push_back(on_disk);
}

bool IsInChosenList(const std::string& name) {
  return std::find(ChosenFileList.begin(), ChosenFileList.end(), name) != ChosenFileList.end();
}

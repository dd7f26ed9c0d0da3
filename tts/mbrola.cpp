#include "tts/mbrola.h"

platform::MbrolaInitFn init_MBR = nullptr;
platform::MbrolaInitRenameFn init_rename_MBR = nullptr;
platform::MbrolaWriteFn write_MBR = nullptr;
platform::MbrolaFlushFn flush_MBR = nullptr;
platform::MbrolaReadFn read_MBR = nullptr;
platform::MbrolaReadTypeFn readtype_MBR = nullptr;
platform::MbrolaVoidFn close_MBR = nullptr;
platform::MbrolaVoidFn reset_MBR = nullptr;
platform::MbrolaIntFn lastError_MBR = nullptr;
platform::MbrolaErrorStrFn lastErrorStr_MBR = nullptr;
platform::MbrolaSetIntFn setNoError_MBR = nullptr;
platform::MbrolaIntFn getNoError_MBR = nullptr;
platform::MbrolaSetIntFn setFreq_MBR = nullptr;
platform::MbrolaIntFn getFreq_MBR = nullptr;
platform::MbrolaSetFloatFn setVolumeRatio_MBR = nullptr;
platform::MbrolaFloatFn getVolumeRatio_MBR = nullptr;
platform::MbrolaErrorStrFn getVersion_MBR = nullptr;
platform::MbrolaInfoFn getDatabaseInfo_MBR = nullptr;
platform::MbrolaParserFn setParser_MBR = nullptr;
platform::MbrolaInitPhoneFn init_Phone = nullptr;
platform::MbrolaPhoneFn reset_Phone = nullptr;
platform::MbrolaPhoneFn close_Phone = nullptr;
platform::MbrolaAppendF0Fn appendf0_Phone = nullptr;

namespace {

platform::MbrolaLibrary* g_module = nullptr;  // the loaded library, null while unloaded

template <typename F>
bool Bind(F& target, const char* name) {
  platform::MbrolaProc proc = g_module->GetProc(name);
  target = reinterpret_cast<F>(proc);
  return proc != nullptr;
}

void ForgetEntryPoints() {
  init_MBR = nullptr;
  init_rename_MBR = nullptr;
  write_MBR = nullptr;
  flush_MBR = nullptr;
  read_MBR = nullptr;
  readtype_MBR = nullptr;
  close_MBR = nullptr;
  reset_MBR = nullptr;
  lastError_MBR = nullptr;
  lastErrorStr_MBR = nullptr;
  setNoError_MBR = nullptr;
  getNoError_MBR = nullptr;
  setFreq_MBR = nullptr;
  getFreq_MBR = nullptr;
  setVolumeRatio_MBR = nullptr;
  getVolumeRatio_MBR = nullptr;
  getVersion_MBR = nullptr;
  getDatabaseInfo_MBR = nullptr;
  setParser_MBR = nullptr;
  init_Phone = nullptr;
  reset_Phone = nullptr;
  close_Phone = nullptr;
  appendf0_Phone = nullptr;
}

}  // namespace

bool LoadMbrola() {
  if (g_module != nullptr) UnloadMbrola();
  platform::MbrolaLibrary& library = platform::CurrentMbrola();
  if (!library.Load()) return false;
  g_module = &library;
  bool ok = Bind(init_MBR, "init_MBR");
  ok = Bind(init_rename_MBR, "init_rename_MBR") && ok;
  ok = Bind(write_MBR, "write_MBR") && ok;
  ok = Bind(flush_MBR, "flush_MBR") && ok;
  ok = Bind(read_MBR, "read_MBR") && ok;
  ok = Bind(readtype_MBR, "readtype_MBR") && ok;
  ok = Bind(close_MBR, "close_MBR") && ok;
  ok = Bind(reset_MBR, "reset_MBR") && ok;
  ok = Bind(lastError_MBR, "lastError_MBR") && ok;
  ok = Bind(lastErrorStr_MBR, "lastErrorStr_MBR") && ok;
  ok = Bind(setNoError_MBR, "setNoError_MBR") && ok;
  ok = Bind(getNoError_MBR, "getNoError_MBR") && ok;
  ok = Bind(setFreq_MBR, "setFreq_MBR") && ok;
  ok = Bind(getFreq_MBR, "getFreq_MBR") && ok;
  ok = Bind(setVolumeRatio_MBR, "setVolumeRatio_MBR") && ok;
  ok = Bind(getVolumeRatio_MBR, "getVolumeRatio_MBR") && ok;
  ok = Bind(getVersion_MBR, "getVersion_MBR") && ok;
  ok = Bind(getDatabaseInfo_MBR, "getDatabaseInfo_MBR") && ok;
  ok = Bind(setParser_MBR, "setParser_MBR") && ok;
  ok = Bind(init_Phone, "init_Phone") && ok;
  ok = Bind(reset_Phone, "reset_Phone") && ok;
  ok = Bind(close_Phone, "close_Phone") && ok;
  ok = Bind(appendf0_Phone, "appendf0_Phone") && ok;
  if (!ok) {
    UnloadMbrola();
    return false;
  }
  return true;
}

void UnloadMbrola() {
  if (g_module != nullptr) g_module->Free();
  g_module = nullptr;
  ForgetEntryPoints();
}

bool IsMbrolaLoaded() { return g_module != nullptr; }

/*
 * Binds the MBROLA library to one global function pointer per listed entry point, expanding the
 * same list macro to define, fill and clear the pointers, so that a load leaves them all bound or
 * all null.
 */
#include "tts/mbrola.h"

#define ZF_MBROLA_POINTER(name, result, params) platform::mbrola_fn::name name = nullptr;
ZF_MBROLA_ENTRY_POINTS(ZF_MBROLA_POINTER)
#undef ZF_MBROLA_POINTER

namespace {

platform::MbrolaLibrary* g_module = nullptr;  // the loaded library, null while unloaded

void ForgetEntryPoints() {
#define ZF_MBROLA_FORGET(name, result, params) name = nullptr;
  ZF_MBROLA_ENTRY_POINTS(ZF_MBROLA_FORGET)
#undef ZF_MBROLA_FORGET
}

}  // namespace

bool LoadMbrola() {
  // Releases the earlier load first, so a repeated call does not leave a Load without its Free.
  if (g_module != nullptr) UnloadMbrola();
  platform::MbrolaLibrary& library = platform::CurrentMbrola();
  if (!library.Load()) return false;
  g_module = &library;
  // Every name is looked up, in the list's order, even after one is missing.
  bool ok = true;
#define ZF_MBROLA_BIND(name, result, params)                    \
  {                                                             \
    const platform::MbrolaProc proc = g_module->GetProc(#name); \
    name = reinterpret_cast<platform::mbrola_fn::name>(proc);   \
    ok = ok && proc != nullptr;                                 \
  }
  ZF_MBROLA_ENTRY_POINTS(ZF_MBROLA_BIND)
#undef ZF_MBROLA_BIND
  if (!ok) {
    // g_module is already set here, so this frees the library and also nulls the pointers that did
    // bind.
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

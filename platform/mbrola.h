// The MBROLA synthesizer as the Portuguese engine sees it: a library of C entry points that is
// loaded at run time and whose functions are looked up by name. The posix backend drives the
// mbrola program through pipes behind these entry points; the fake backend records what it is
// given and answers with synthetic samples.
#ifndef ZENTAFLUX_PLATFORM_MBROLA_H_
#define ZENTAFLUX_PLATFORM_MBROLA_H_

#include <cstddef>

// The library's 23 entry points, in the order they are bound, each as X(name, result type,
// parameter list). The one list from which the engine's binding, the mbrola program backend
// and the fake are all made, so that none of them can miss or mistype one.
#define ZF_MBROLA_ENTRY_POINTS(X)                                                        \
  X(init_MBR, int, (const char* database))                                               \
  X(init_rename_MBR, int, (const char* database, const char* rename, const char* clone)) \
  X(write_MBR, int, (const char* line))                                                  \
  X(flush_MBR, int, ())                                                                  \
  X(read_MBR, int, (short* buffer, int wanted))                                          \
  X(readtype_MBR, int, (void* buffer, int wanted, int type))                             \
  X(close_MBR, void, ())                                                                 \
  X(reset_MBR, void, ())                                                                 \
  X(lastError_MBR, int, ())                                                              \
  X(lastErrorStr_MBR, int, (char* buffer, int size))                                     \
  X(setNoError_MBR, void, (int value))                                                   \
  X(getNoError_MBR, int, ())                                                             \
  X(setFreq_MBR, void, (int value))                                                      \
  X(getFreq_MBR, int, ())                                                                \
  X(setVolumeRatio_MBR, void, (float value))                                             \
  X(getVolumeRatio_MBR, float, ())                                                       \
  X(getVersion_MBR, int, (char* buffer, int size))                                       \
  X(getDatabaseInfo_MBR, int, (char* buffer, int size, int index))                       \
  X(setParser_MBR, void, (void* parser))                                                 \
  X(init_Phone, void*, (const char* name, float length))                                 \
  X(reset_Phone, void, (void* phone))                                                    \
  X(close_Phone, void, (void* phone))                                                    \
  X(appendf0_Phone, void, (void* phone, float position, float frequency))

namespace platform {

// The signature of each entry point: mbrola_fn::read_MBR is int (*)(short*, int). read_MBR
// returns the samples placed, below 0 on failure.
namespace mbrola_fn {
#define ZF_MBROLA_SIGNATURE(name, result, params) using name = result(*) params;
ZF_MBROLA_ENTRY_POINTS(ZF_MBROLA_SIGNATURE)
#undef ZF_MBROLA_SIGNATURE
}  // namespace mbrola_fn

// A generic entry point; cast back to its own signature before calling.
using MbrolaProc = void (*)();

// A backend's entry points by name.
struct MbrolaEntry {
  const char* name;
  MbrolaProc proc;
};
// The entry point of that name in `table`, null when it has none.
MbrolaProc FindMbrolaEntry(const MbrolaEntry* table, size_t count, const char* name);

// One entry of a backend's table, made from the function of the same name in namespace `ns`;
// a function missing there, or of another signature, does not compile. A backend makes its
// whole table from the list:
//   #define ENTRY(name, result, params) ZF_MBROLA_TABLE_ENTRY(program_entry, name),
//   const MbrolaEntry kEntries[] = {ZF_MBROLA_ENTRY_POINTS(ENTRY)};
#define ZF_MBROLA_TABLE_ENTRY(ns, name)                               \
  ::platform::MbrolaEntry {                                           \
#name, reinterpret_cast < ::platform::MbrolaProc>                 \
               (static_cast <::platform::mbrola_fn::name>(&ns::name)) \
  }

class MbrolaLibrary {
 public:
  virtual ~MbrolaLibrary() = default;
  // Makes the synthesizer available; false when it is not installed.
  virtual bool Load() = 0;
  // The entry point of that name, null when the library has none.
  virtual MbrolaProc GetProc(const char* name) = 0;
  // Releases the library (ends any synthesis still running).
  virtual void Free() = 0;
};

// The library in use: the one a program or test installed; until then a library that is never
// there (Load fails, as with MBROLA not installed).
MbrolaLibrary& CurrentMbrola();
void SetMbrola(MbrolaLibrary* library);  // null: none

// Asked over and over (about every 50 ms) while a library waits for its synthesizer: when it
// answers true the wait ends at once, the synthesis is abandoned and lastError_MBR says
// kMbrolaInterrupted. The engine answers whether a key is waiting, since a key stops every
// sound at once.
using MbrolaWaitTest = bool (*)();
inline constexpr int kMbrolaInterrupted = 7;
void SetMbrolaWaitTest(MbrolaWaitTest test);  // null: never interrupted
bool MbrolaWaitInterrupted();                 // asks the test

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_MBROLA_H_

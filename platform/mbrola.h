// The MBROLA synthesizer as the Portuguese engine sees it: a library of C entry points that is
// loaded at run time and whose functions are looked up by name. The posix backend drives the
// mbrola program through pipes behind these entry points; the fake backend records what it is
// given and answers with synthetic samples.
#ifndef ZENTAFLUX_PLATFORM_MBROLA_H_
#define ZENTAFLUX_PLATFORM_MBROLA_H_

namespace platform {

// Signatures of the entry points, as the engine calls them.
using MbrolaInitFn = int (*)(const char* database);
using MbrolaInitRenameFn = int (*)(const char* database, const char* rename, const char* clone);
using MbrolaWriteFn = int (*)(const char* line);
using MbrolaFlushFn = int (*)();
using MbrolaReadFn = int (*)(short* buffer, int wanted);  // samples placed; below 0: failure
using MbrolaReadTypeFn = int (*)(void* buffer, int wanted, int type);
using MbrolaVoidFn = void (*)();
using MbrolaIntFn = int (*)();
using MbrolaErrorStrFn = int (*)(char* buffer, int size);
using MbrolaSetIntFn = void (*)(int value);
using MbrolaSetFloatFn = void (*)(float value);
using MbrolaFloatFn = float (*)();
using MbrolaInfoFn = int (*)(char* buffer, int size, int index);
using MbrolaParserFn = void (*)(void* parser);
using MbrolaInitPhoneFn = void* (*)(const char* name, float length);
using MbrolaPhoneFn = void (*)(void* phone);
using MbrolaAppendF0Fn = void (*)(void* phone, float position, float frequency);

// A generic entry point; cast back to its own signature above before calling.
using MbrolaProc = void (*)();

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

// The library in use: the mbrola program unless a test installed another one.
MbrolaLibrary& CurrentMbrola();
void SetMbrola(MbrolaLibrary* library);  // null: back to the mbrola program

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_MBROLA_H_

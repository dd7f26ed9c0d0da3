// The MBROLA synthesizer library, bound by name at run time: its 23 entry points, of which the
// engine calls eight.
#ifndef ZENTAFLUX_TTS_MBROLA_H_
#define ZENTAFLUX_TTS_MBROLA_H_

#include "platform/mbrola.h"

extern platform::MbrolaInitFn init_MBR;
extern platform::MbrolaInitRenameFn init_rename_MBR;
extern platform::MbrolaWriteFn write_MBR;
extern platform::MbrolaFlushFn flush_MBR;
extern platform::MbrolaReadFn read_MBR;
extern platform::MbrolaReadTypeFn readtype_MBR;
extern platform::MbrolaVoidFn close_MBR;
extern platform::MbrolaVoidFn reset_MBR;
extern platform::MbrolaIntFn lastError_MBR;
extern platform::MbrolaErrorStrFn lastErrorStr_MBR;
extern platform::MbrolaSetIntFn setNoError_MBR;
extern platform::MbrolaIntFn getNoError_MBR;
extern platform::MbrolaSetIntFn setFreq_MBR;
extern platform::MbrolaIntFn getFreq_MBR;
extern platform::MbrolaSetFloatFn setVolumeRatio_MBR;
extern platform::MbrolaFloatFn getVolumeRatio_MBR;
extern platform::MbrolaErrorStrFn getVersion_MBR;
extern platform::MbrolaInfoFn getDatabaseInfo_MBR;
extern platform::MbrolaParserFn setParser_MBR;
extern platform::MbrolaInitPhoneFn init_Phone;
extern platform::MbrolaPhoneFn reset_Phone;
extern platform::MbrolaPhoneFn close_Phone;
extern platform::MbrolaAppendF0Fn appendf0_Phone;

// Loads the library and binds all 23 entry points; false (and nothing loaded) when the library
// or any entry point is missing.
bool LoadMbrola();
// Frees the library when loaded and forgets the entry points.
void UnloadMbrola();
bool IsMbrolaLoaded();

#endif  // ZENTAFLUX_TTS_MBROLA_H_

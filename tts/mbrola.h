// The MBROLA synthesizer library, bound by name at run time: its 23 entry points (the list in
// platform/mbrola.h), of which the engine calls eight.
#ifndef ZENTAFLUX_TTS_MBROLA_H_
#define ZENTAFLUX_TTS_MBROLA_H_

#include "platform/mbrola.h"

// One pointer per entry point, under the library's own name (init_MBR, write_MBR...); null
// while the library is not loaded.
#define ZF_MBROLA_POINTER(name, result, params) extern platform::mbrola_fn::name name;
ZF_MBROLA_ENTRY_POINTS(ZF_MBROLA_POINTER)
#undef ZF_MBROLA_POINTER

// Loads the library and binds all 23 entry points; false (and nothing loaded) when the library
// or any entry point is missing.
bool LoadMbrola();
// Frees the library when loaded and forgets the entry points.
void UnloadMbrola();
bool IsMbrolaLoaded();

#endif  // ZENTAFLUX_TTS_MBROLA_H_

# The Portuguese engine: text to MBROLA lines, and the first audio block of a short sentence.
zf_add_bench(tts_bench SOURCES tts_bench.cpp
             LIBS zf_tts zf_wave zf_wave_capture zf_platform_fake zf_platform)
add_dependencies(tts_bench zf_corvatts_data)
target_compile_definitions(tts_bench PRIVATE ZF_STAGE_DIR="${ZF_STAGE_DIR}")

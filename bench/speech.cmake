# The speech front on the fake sound device: from SpeakText to the first block handed over.
zf_add_bench(speech_bench SOURCES speech_bench.cpp
             LIBS zf_speech zf_wave zf_console zf_platform_fake zf_platform)
target_compile_definitions(speech_bench PRIVATE ZF_BENCH_STAGE_DIR="${ZF_STAGE_DIR}")
add_dependencies(speech_bench zf_voice_data zf_letter_rules)

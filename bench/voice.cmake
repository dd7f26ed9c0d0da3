# The family voice: a sentence's audio against its duration.
zf_add_bench(voice_bench SOURCES voice_bench.cpp
             LIBS zf_speech zf_wave zf_wave_capture zf_platform_fake zf_platform)
target_compile_definitions(voice_bench PRIVATE ZF_BENCH_STAGE_DIR="${ZF_STAGE_DIR}")
add_dependencies(voice_bench zf_voice_data zf_letter_rules)

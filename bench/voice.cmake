# The family voice: a sentence's audio against its duration.
zf_add_bench(voice_bench SOURCES voice_bench.cpp LIBS zf_speech zf_wave_capture)
target_compile_definitions(voice_bench PRIVATE ZF_BENCH_STAGE_DIR="${ZF_STAGE_DIR}")
add_dependencies(voice_bench zf_voice_data zf_letter_rules)

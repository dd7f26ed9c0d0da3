# The SAPI voices over libespeak-ng beside the bare library: first block, whole sentence, idle.
zf_add_bench(engines_bench SOURCES engines_bench.cpp
             LIBS zf_speech zf_wave zf_console zf_platform_espeak zf_platform_fake zf_platform)
target_compile_definitions(engines_bench PRIVATE ZF_BENCH_STAGE_DIR="${ZF_STAGE_DIR}")
add_dependencies(engines_bench zf_voice_data zf_letter_rules)

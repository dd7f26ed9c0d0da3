# The converter through the program beside bare ffmpeg (needs ffmpeg installed).
zf_add_bench(converter_bench SOURCES converter_bench.cpp
             LIBS zf_app zf_speech zf_wave zf_console zf_platform_fake zf_platform)
target_compile_definitions(converter_bench PRIVATE ZF_BENCH_STAGE_DIR="${ZF_STAGE_DIR}")
add_dependencies(converter_bench zf_voice_data zf_letter_rules)

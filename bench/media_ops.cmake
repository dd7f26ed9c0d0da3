# Joining a DVD's title files beside cat; splitting and capturing through the runner beside bare
# ffmpeg (needs ffmpeg installed).
zf_add_bench(media_ops_bench SOURCES media_ops_bench.cpp
             LIBS zf_app zf_speech zf_wave zf_console zf_platform_fake zf_platform)
target_compile_definitions(media_ops_bench PRIVATE ZF_BENCH_STAGE_DIR="${ZF_STAGE_DIR}")
add_dependencies(media_ops_bench zf_voice_data zf_letter_rules)

# The application on the fake devices with the real speech front and recordings: a main-menu
# key to its first sound. bench/startup_bench.py measures the real program's start-up.
zf_add_bench(app_bench SOURCES app_bench.cpp
             LIBS zf_app zf_speech zf_wave zf_console zf_platform_fake zf_platform)
target_compile_definitions(app_bench PRIVATE ZF_BENCH_STAGE_DIR="${ZF_STAGE_DIR}")
add_dependencies(app_bench zf_voice_data zf_letter_rules zf_message_recordings)

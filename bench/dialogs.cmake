# The speaking dialogs on the fake devices with the real speech front: a key to its answer.
zf_add_bench(dialogs_bench OWN_MAIN SOURCES dialogs_bench.cpp
             LIBS zf_dialogs zf_speech zf_wave zf_console zf_platform_posix zf_platform_fake
                  zf_platform)
target_compile_definitions(dialogs_bench PRIVATE ZF_BENCH_STAGE_DIR="${ZF_STAGE_DIR}")
add_dependencies(dialogs_bench zf_voice_data zf_letter_rules)

# The file list and chooser: a folder of 10,000 files listed, filtered, sorted and drawn; one
# entry down and its name on the way to the sound device.
zf_add_bench(dialogs_bench SOURCES dialogs_bench.cpp
             LIBS zf_dialogs zf_speech zf_console zf_platform_fake)
target_compile_definitions(dialogs_bench PRIVATE ZF_BENCH_STAGE_DIR="${ZF_STAGE_DIR}")
add_dependencies(dialogs_bench zf_voice_data zf_letter_rules)

zf_add_bench(settings_bench SOURCES settings_bench.cpp LIBS zf_speech zf_console zf_platform)

zf_add_bench(console_bench SOURCES console_bench.cpp LIBS zf_console zf_platform_fake)

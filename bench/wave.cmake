zf_add_bench(wave_bench SOURCES wave_bench.cpp LIBS zf_wave zf_platform_fake zf_platform_sdl)

zf_add_bench(wave_bench SOURCES wave_bench.cpp
             LIBS zf_wave zf_console zf_platform_sdl zf_platform_fake zf_platform PkgConfig::SDL2)

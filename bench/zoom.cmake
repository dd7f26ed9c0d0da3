zf_add_bench(zoom_bench SOURCES zoom_bench.cpp LIBS zf_platform_sdl zf_platform PkgConfig::SDL2)

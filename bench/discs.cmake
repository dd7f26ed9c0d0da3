zf_add_bench(disc_copy_bench SOURCES disc_copy_bench.cpp
             LIBS zf_app zf_console zf_platform_posix zf_platform_fake zf_platform)

# How every library of the tree is declared (see docs/ARCHITECTURE.md, "Adding a library").
#
# zf_add_library(NAME [CLASSIC]
#                SOURCES a.cpp b.cpp ...      the units, named from the current folder
#                HEADERS a.h b.h ...          what its users may include
#                LIBS zf_console ...)         what it links
#
# A static library of exactly the listed sources (an interface library when there are none).
# Includes are written from the repository root ("console/kxcrt.h"), but no target sees the
# whole tree: each library has an include folder of its own (build/include/NAME) that holds
# links to its HEADERS under their repository paths. A library sees its own headers and those
# of the libraries it lists, nothing further: LIBS are private (a static library's links still
# reach the program that links it, but their headers do not), so a unit that includes a header
# of a library its own library does not list fails to compile, even when a library it lists
# links that one. A header included through another library's header counts: list its library.
#
# CLASSIC also builds NAME_classic from the same sources with ZF_CLASSIC=1: the earlier
# variant that zentaflux-classic links. In it, every library of LIBS that has a _classic
# variant is replaced by that variant (so libraries must be declared after what they link,
# which the folder order of the top CMakeLists.txt gives).
function(zf_add_library name)
  cmake_parse_arguments(ARG "CLASSIC" "" "SOURCES;HEADERS;LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zf_add_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  zf_include_view(${name} ${ARG_HEADERS})
  set(view ${ZF_INCLUDE_VIEWS}/${name})

  set(variants ${name})
  if(ARG_CLASSIC)
    list(APPEND variants ${name}_classic)
  endif()
  foreach(target ${variants})
    set(libs)
    foreach(lib ${ARG_LIBS})
      if(target MATCHES "_classic$" AND TARGET ${lib}_classic)
        list(APPEND libs ${lib}_classic)
      else()
        list(APPEND libs ${lib})
      endif()
    endforeach()
    if(ARG_SOURCES)
      add_library(${target} STATIC ${ARG_SOURCES})
      target_include_directories(${target} PUBLIC ${view})
      target_link_libraries(${target} PRIVATE ${libs})
      if(target MATCHES "_classic$")
        target_compile_definitions(${target} PUBLIC ZF_CLASSIC=1)
      endif()
    else()
      # Its headers would pass what it links on to every user, past the rule above.
      if(libs)
        message(FATAL_ERROR "zf_add_library(${name}): a library of headers only links nothing")
      endif()
      add_library(${target} INTERFACE)
      target_include_directories(${target} INTERFACE ${view})
    endif()
  endforeach()
endfunction()

# zf_include_view(NAME header...): build/include/NAME with a link to each header (named from
# the current folder) under its repository path. Made anew at every configuration, so that a
# header taken off a list is no longer seen.
function(zf_include_view name)
  set(view ${ZF_INCLUDE_VIEWS}/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(header ${ARGN})
    get_filename_component(source ${header} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "${name}: no header ${source}")
    endif()
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    get_filename_component(folder ${view}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${source} ${view}/${relative} SYMBOLIC)
  endforeach()
endfunction()

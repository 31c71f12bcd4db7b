# Shared build settings and the helpers every module uses.

add_library(v820_warnings INTERFACE)
target_compile_options(v820_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers
  $<$<BOOL:${V820_WERROR}>:-Werror>)

if(V820_SANITIZE)
  string(REPLACE ";" "," _v820_san "${V820_SANITIZE}")
  add_compile_options(-fsanitize=${_v820_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_v820_san})
endif()

# v820_add_dll(<target> <file name without .dll> [SOURCES ...] [LIBS ...])
# A deliverable shared library under the file name the system loads it by (e.g. TLV820FM.dll).
function(v820_add_dll target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${name})
  target_link_libraries(${target} PRIVATE v820_warnings ${ARG_LIBS})
endfunction()

# v820_add_exe(<target> <file name without .exe> [SOURCES ...] [LIBS ...])
function(v820_add_exe target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES SUFFIX ".exe" OUTPUT_NAME ${name})
  target_link_libraries(${target} PRIVATE v820_warnings ${ARG_LIBS})
endfunction()

# v820_add_test(<target> SOURCES ... [LIBS ...])
# A GoogleTest binary; each test case runs as its own CTest test so that ctest -j spreads them.
function(v820_add_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE v820_warnings winplat_testing GTest::gtest_main GTest::gmock
                        ${ARG_LIBS})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# v820_add_bench(<target> SOURCES ... [LIBS ...])
function(v820_add_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT V820_BENCH)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE v820_warnings winplat_testing benchmark::benchmark
                        ${ARG_LIBS})
endfunction()

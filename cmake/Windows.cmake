# The Windows build (toolchain cmake/toolchains/mingw-w64-x86_64.cmake, preset windows): the
# deliverables as PE32+ files linked against Windows' import libraries, without the stand-in,
# the simulated printer and the Linux tools. The programs that draw pictures and data at build
# time run on the build machine: they come from a native build (V820_HOST_BUILD, the default
# preset's), which `make windows` builds first. The helpers of V820.cmake are defined again
# below for Windows.

set(V820_HOST_BUILD ${CMAKE_SOURCE_DIR}/build/default CACHE PATH
    "A native build of the tree whose build-time programs this build runs")
if(NOT EXISTS ${V820_HOST_BUILD}/host_tools.cmake)
  message(FATAL_ERROR "The Windows build runs the build-time programs of a native build, and "
                      "${V820_HOST_BUILD} is none: build the default preset's target "
                      "v820_host_tools first (make windows does), or set V820_HOST_BUILD")
endif()
include(${V820_HOST_BUILD}/host_tools.cmake)

# Every module is linked statically against the C and C++ runtimes (the toolchain's -static),
# so that no mingw DLL lies beside it; Unicode entry points.
add_compile_definitions(UNICODE _UNICODE)
# Warnings that Windows' own headers and idioms raise: GetProcAddress's FARPROC and the
# printer core's PFN are cast to the calls' types, COM interfaces have no destructor, and
# wingdi.h's LCS_sRGB is a multi-character constant.
target_compile_options(v820_warnings INTERFACE -Wno-cast-function-type -Wno-non-virtual-dtor
                       -Wno-multichar)
# The libraries cross-built by tools/setup/ensure-windows, included as <lzo/lzo1x.h>.
include_directories(SYSTEM ${V820_WINDOWS_DEPS}/include)

# v820_add_host_tool(<name> SOURCES ... [LIBS ...]): the native build's program, which must
# have been built.
function(v820_add_host_tool name)
  set(file "${V820_HOST_TOOL_${name}}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${name} of ${V820_HOST_BUILD} is not built (target v820_host_tools)")
  endif()
  add_executable(${name} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${file})
endfunction()
v820_add_host_tool(v820_rc)
v820_add_host_tool(v820_rescompare)

# v820_add_dll(<target> <file name without .dll> [SOURCES ...] [LIBS ...] [DEF <file.def>])
# The exports are the .def file's, when given, and nothing else.
function(v820_add_dll target name)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${name})
  target_link_libraries(${target} PRIVATE v820_warnings ${ARG_LIBS})
  if(ARG_DEF)
    target_sources(${target} PRIVATE ${ARG_DEF})
  endif()
  if(NOT ARG_SOURCES)
    # Resources only: no code, no entry point, no runtime.
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
    target_link_options(${target} PRIVATE -nostdlib -Wl,-e,0)
  endif()
endfunction()

# v820_add_exe(<target> <file name without .exe> [SOURCES ...] [LIBS ...]): a GUI program
# entered at wWinMain.
function(v820_add_exe target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} WIN32 ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES SUFFIX ".exe" OUTPUT_NAME ${name})
  list(REMOVE_ITEM ARG_LIBS winplat_winmain)
  target_link_libraries(${target} PRIVATE v820_warnings ${ARG_LIBS})
  target_link_options(${target} PRIVATE -municode)
endfunction()

# v820_add_test(<target> SOURCES ... [LIBS ...]): the test programs of V820_WINDOWS_TESTS run
# under Wine (see tests/windows); the others need the stand-in and are left out of the build.
function(v820_add_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} EXCLUDE_FROM_ALL ${ARG_SOURCES})
endfunction()

# v820_add_wine_test(<target> SOURCES ... [LIBS ...] [INCLUDES ...] [RESOURCE_LOCK <name>]): a
# GoogleTest program run under Wine through the toolchain's emulator, each case a CTest test as
# on Linux. Cases are listed when ctest runs, so that the build needs no Wine. RESOURCE_LOCK
# keeps cases that share what the Wine prefix holds (a printer) from running at once.
function(v820_add_wine_test target)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${target} PRIVATE v820_warnings winplat_testing GTest::gtest_main
                        GTest::gmock ${ARG_LIBS})
  set(lock "")
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 300 ${lock})
endfunction()

function(v820_add_bench target)
endfunction()

function(v820_add_fuzz target)
endfunction()

# v820_add_resources(<target> MANIFEST <file>... [DEPENDS <file>...]): the manifests'
# resources as a resource script for windres.
set(V820_RESOURCE_RC_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/resource_script.cmake)
function(v820_add_resources target)
  cmake_parse_arguments(ARG "" "" "MANIFEST;DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  string(REPLACE ";" "|" manifests "${ARG_MANIFEST}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} -DMANIFESTS=${manifests} -P ${V820_RESOURCE_RC_SCRIPT}
    DEPENDS ${ARG_MANIFEST} ${ARG_DEPENDS} ${V820_RESOURCE_RC_SCRIPT}
    COMMENT "Resource script of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# v820_add_rc(<target> <script.rc> [DEPENDS <file>...] [MANIFEST <manifest>...]): the script
# compiled by windres, with its own folder and the current binary folder on the include path,
# as tools/rc has them, and mingw-w64's headers for the Windows names. The native build's
# tools/rc compiles it too, into <binary folder>/<target>_rc/resources.manifest as on Linux,
# for the test windows_resources to compare.
function(v820_add_rc target script)
  cmake_parse_arguments(ARG "" "" "DEPENDS;MANIFEST" ${ARGN})
  get_filename_component(script ${script} ABSOLUTE)
  get_filename_component(folder ${script} DIRECTORY)
  get_target_property(type ${target} TYPE)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}_rc.o)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff --codepage=65001 -DRC_INVOKED
            -I ${folder} -I ${CMAKE_CURRENT_BINARY_DIR}
            --preprocessor-arg=-I${folder} -i ${script} -o ${object}
    DEPENDS ${script} ${ARG_DEPENDS}
    COMMENT "Resource script of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${object})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_rc)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${dir}/resources.manifest
    COMMAND v820_rc --cpp ${V820_HOST_C_COMPILER} -I ${CMAKE_CURRENT_BINARY_DIR}
            -I ${CMAKE_SOURCE_DIR}/tools/rc/include --out-dir ${dir} --depfile ${dir}/resources.d
            ${script}
    DEPENDS ${script} ${ARG_DEPENDS} ${V820_HOST_TOOL_v820_rc}
    DEPFILE ${dir}/resources.d
    COMMENT "Resource script of ${target} through tools/rc"
    VERBATIM)
  add_custom_target(${target}_rc_reference DEPENDS ${dir}/resources.manifest)
  add_dependencies(${target} ${target}_rc_reference)
  if(ARG_MANIFEST)
    v820_add_resources(${target} MANIFEST ${ARG_MANIFEST})
  endif()
endfunction()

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
# DEF names the Windows build's export list; here the exports are the symbols of default
# visibility.
function(v820_add_dll target name)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES;LIBS" ${ARGN})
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
# A test's own sources are compiled for a short build rather than speed (-Og): they spend their
# time in the package's code, which keeps its preset's optimisation.
function(v820_add_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE -Og)
  target_link_libraries(${target} PRIVATE v820_warnings winplat_testing wide_string GTest::gtest_main
                        GTest::gmock ${ARG_LIBS})
  # A parametrised test is named by its case's name, without the printed parameter.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
  # Once the folder has added all its sources (target_sources after this call included).
  cmake_language(EVAL CODE "cmake_language(DEFER CALL v820_join_sources ${target})")
endfunction()

# v820_join_sources(<target> [BATCH <n>])
# Compiles a target's own C++ sources joined into translation units of n sources each (all of
# them without BATCH): each source parsed the standard library's, GoogleTest's and the
# platform's headers again, more than half of its compile time. A joining file includes its
# sources by paths relative to itself, so that clones of the tree share the compiler cache's
# objects. Sources with compile settings of their own (COMPILE_DEFINITIONS, COMPILE_OPTIONS,
# COMPILE_FLAGS, INCLUDE_DIRECTORIES), generated ones (any in the build folder) and those marked
# SKIP_UNITY_BUILD_INCLUSION stay apart; sources with the same UNITY_GROUP name are joined in a
# unit of their own (files that open a namespace to the whole file with `using namespace`). The
# files of one joining file share one scope: their file-local names (an anonymous namespace's
# too) must differ, and a file may not rely on what an earlier one included. With
# V820_JOIN_SOURCES off or a V820_JOIN_BATCH of 1 nothing is joined: each source is a unit of
# its own.
#
# Where the batch cuts the sources into several units, the target also gets the test
# joined_whole_<target>: all of them in one unit, checked with the compiler's syntax-only pass
# and the target's own compile command. A file-local name that two of its files define, or one
# that a file's `using namespace` makes ambiguous for a later file, breaks that unit; as every
# unit at any batch is a run of the same list, the target then builds at every batch (with each
# source compiling alone, the `single` build), not just where the cuts fall today. It cannot
# see a function that overloads another file's with other parameters: such names are kept
# apart by hand. Nor does it see the optimiser's warnings (-Wmaybe-uninitialized, -Wrestrict),
# which change with what else a unit inlines: only a build at that batch shows them. The
# sanitizer and Windows builds have no such test (they change no name).
function(v820_join_sources target)
  if(NOT V820_JOIN_SOURCES OR V820_JOIN_BATCH EQUAL 1)
    return()
  endif()
  cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
  get_target_property(done ${target} V820_JOINED)
  if(done)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY V820_JOINED ON)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(joined "")
  set(named_units "")
  set(apart "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR source MATCHES "\\$<")
      list(APPEND apart ${source})
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    get_source_file_property(defs ${path} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    get_source_file_property(opts ${path} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    get_source_file_property(flags ${path} TARGET_DIRECTORY ${target} COMPILE_FLAGS)
    get_source_file_property(includes ${path} TARGET_DIRECTORY ${target} INCLUDE_DIRECTORIES)
    get_source_file_property(generated ${path} TARGET_DIRECTORY ${target} GENERATED)
    get_source_file_property(skip ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(named ${path} TARGET_DIRECTORY ${target} UNITY_GROUP)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} NORMALIZE built)
    if(defs OR opts OR flags OR includes OR generated OR skip OR built)
      list(APPEND apart ${source})
    elseif(named)
      list(APPEND named_units ${named})
      list(APPEND named_${named} ${path})
    else()
      list(APPEND joined ${path})
    endif()
  endforeach()
  list(LENGTH joined count)
  if(ARG_BATCH)
    set(batch ${ARG_BATCH})
  else()
    set(batch ${count})
  endif()
  # Units of `batch` sources, named by their first source's place; then one per name.
  set(units "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(first RANGE 0 ${last} ${batch})
      list(SUBLIST joined ${first} ${batch} unit_${first})
      list(APPEND units ${first})
    endforeach()
  endif()
  if(count GREATER batch AND NOT V820_SANITIZE AND NOT V820_WINDOWS)
    v820_check_joined_whole(${target} "${joined}" ${binary_dir}/${target}_sources_0.cpp)
  endif()
  list(REMOVE_DUPLICATES named_units)
  foreach(name IN LISTS named_units)
    list(APPEND units ${name})
    set(unit_${name} ${named_${name}})
  endforeach()
  set(outputs "")
  foreach(unit IN LISTS units)
    list(LENGTH unit_${unit} size)
    if(size EQUAL 1)
      list(APPEND outputs ${unit_${unit}})
      continue()
    endif()
    set(out ${binary_dir}/${target}_sources_${unit}.cpp)
    set(content "// Sources of ${target}, compiled as one.\n")
    foreach(path IN LISTS unit_${unit})
      file(RELATIVE_PATH relative ${binary_dir} ${path})
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    file(GENERATE OUTPUT ${out} CONTENT "${content}")
    list(APPEND outputs ${out})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${outputs} ${apart})
endfunction()

# v820_check_joined_whole(<target> <sources> <unit>)
# The test joined_whole_<target>: <sources> in one unit, compiled syntax-only with the command
# of the target's joined unit <unit> (from compile_commands.json).
set(V820_JOINED_WHOLE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckJoinedWhole.cmake)
function(v820_check_joined_whole target sources unit)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(whole ${binary_dir}/${target}_sources_whole.cpp)
  set(content "// Every joined source of ${target} in one unit: the test joined_whole_${target}.\n")
  foreach(path IN LISTS sources)
    file(RELATIVE_PATH relative ${binary_dir} ${path})
    string(APPEND content "#include \"${relative}\"\n")
  endforeach()
  file(GENERATE OUTPUT ${whole} CONTENT "${content}")
  add_test(NAME joined_whole_${target}
           COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
                   -DUNIT=${unit} -DWHOLE=${whole} -P ${V820_JOINED_WHOLE_SCRIPT})
  set_tests_properties(joined_whole_${target} PROPERTIES LABELS join TIMEOUT 300)
endfunction()

# v820_join_all_sources(<dir> <batch>)
# Joins the sources of every library and program defined in <dir> and the folders below it
# that is not joined yet, <batch> sources to a unit.
function(v820_join_all_sources dir batch)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported AND type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$|^EXECUTABLE$")
      v820_join_sources(${target} BATCH ${batch})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    v820_join_all_sources(${subdir} ${batch})
  endforeach()
endfunction()

# v820_add_fuzz(<target> SOURCES ... [LIBS ...] [INCLUDES ...])
# A fuzz target whose kept inputs are in corpus/<target> beside the calling CMakeLists.txt:
# a libFuzzer program with -DV820_FUZZ=ON (clang), or with -DV820_FUZZ_REPLAY=ON (any compiler,
# the preset's sanitizers) a program that runs each input it is given once (tools/fuzz). The
# test <target>_kept_inputs (label "fuzz") runs each kept input once; target v820_fuzz_targets
# builds every fuzz target.
set(V820_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/../tools/fuzz/replay_main.cpp)
function(v820_add_fuzz target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(V820_FUZZ)
    add_executable(${target} ${ARG_SOURCES})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set(once -runs=0)
  elseif(V820_FUZZ_REPLAY)
    add_executable(${target} ${ARG_SOURCES} ${V820_FUZZ_REPLAY_MAIN})
    set(once "")
  else()
    return()
  endif()
  target_include_directories(${target} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${target} PRIVATE v820_warnings winplat_testing ${ARG_LIBS})
  add_dependencies(v820_fuzz_targets ${target})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target})
  add_test(NAME ${target}_kept_inputs COMMAND ${target} ${once} ${corpus})
  set_tests_properties(${target}_kept_inputs PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

# v820_add_bench(<target> SOURCES ... [LIBS ...])
function(v820_add_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT V820_BENCH)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE v820_warnings winplat_testing wide_string benchmark::benchmark
                        ${ARG_LIBS})
endfunction()

# v820_add_resources(<target> MANIFEST <file>... [DEPENDS <file>...])
# Carries the resources that the manifests list in the image of the module the target ends up
# in, where FindResourceW finds them through the module's handle. A manifest line is
# "<type> <name> <language> <file>": type and name a decimal id or a string of letters, digits
# and '_', language a decimal id, the file relative to the manifest's folder; lines beginning
# with '#' are comments. DEPENDS lists the data files, so that the table follows their
# changes. The target is a shared library, a program or an object library whose objects go
# into one; a module carries one table.
set(V820_RESOURCE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/resource_table.cmake)
function(v820_add_resources target)
  cmake_parse_arguments(ARG "" "" "MANIFEST;DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  string(REPLACE ";" "|" manifests "${ARG_MANIFEST}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} -DTAG=${target} -DMANIFESTS=${manifests}
            -P ${V820_RESOURCE_SCRIPT}
    DEPENDS ${ARG_MANIFEST} ${ARG_DEPENDS} ${V820_RESOURCE_SCRIPT}
    COMMENT "Resource table of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE winplat)
  # A program exports the table's function too; an object library passes that on.
  set(export "LINKER:--export-dynamic-symbol=WinplatModuleResources")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE ${export})
  elseif(type STREQUAL "OBJECT_LIBRARY")
    target_link_options(${target} INTERFACE ${export})
  elseif(NOT type STREQUAL "SHARED_LIBRARY" AND NOT type STREQUAL "MODULE_LIBRARY")
    # A static library would drop the table, which nothing refers to by name.
    message(FATAL_ERROR "v820_add_resources: ${target} is a ${type}")
  endif()
endfunction()

# v820_add_rc(<target> <script.rc> [DEPENDS <file>...] [MANIFEST <manifest>...])
# Compiles a resource script with tools/rc and carries its resources in the target's module
# (over v820_add_resources, so the same targets qualify). The script goes through the C
# preprocessor with RC_INVOKED defined; its own folder and the current binary folder are on the
# include path, and files it names (BITMAP, ICON, custom types) are searched there too.
# DEPENDS lists generated files the script uses (pictures a generator draws at build time),
# so that rc runs after them; MANIFEST adds resource lists of the older form to the table.
set(V820_RC_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/../tools/rc/include)
function(v820_add_rc target script)
  cmake_parse_arguments(ARG "" "" "DEPENDS;MANIFEST" ${ARGN})
  get_filename_component(script ${script} ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_rc)
  set(manifest ${dir}/resources.manifest)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${manifest}
    COMMAND v820_rc --cpp ${CMAKE_C_COMPILER} -I ${CMAKE_CURRENT_BINARY_DIR} -I ${V820_RC_INCLUDE}
            --out-dir ${dir} --depfile ${dir}/resources.d ${script}
    DEPENDS v820_rc ${script} ${ARG_DEPENDS}
    DEPFILE ${dir}/resources.d
    COMMENT "Resource script of ${target}"
    VERBATIM)
  v820_add_resources(${target} MANIFEST ${manifest} ${ARG_MANIFEST} DEPENDS ${ARG_DEPENDS})
endfunction()

# Programs the build runs on the build machine to draw pictures and write data (the resource
# compiler, the picture generators, the screen and profile generators). Target
# v820_host_tools builds them all, and host_tools.cmake in the build folder names their files
# for the Windows build, which runs them from a native build (Windows.cmake defines
# v820_add_host_tool again).
add_custom_target(v820_host_tools)
set_property(GLOBAL PROPERTY V820_HOST_TOOLS v820_rc)

# v820_add_host_tool(<name> SOURCES ... [LIBS ...] [INCLUDES ...])
function(v820_add_host_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${name} PRIVATE v820_warnings ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY V820_HOST_TOOLS ${name})
endfunction()

function(v820_write_host_tools)
  get_property(tools GLOBAL PROPERTY V820_HOST_TOOLS)
  # The resource compiler's preprocessor, so that the Windows build's rc runs as this one's.
  set(content "set(V820_HOST_C_COMPILER \"${CMAKE_C_COMPILER}\")\n")
  foreach(tool IN LISTS tools)
    string(APPEND content "set(V820_HOST_TOOL_${tool} \"$<TARGET_FILE:${tool}>\")\n")
  endforeach()
  add_dependencies(v820_host_tools ${tools})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/host_tools.cmake CONTENT "${content}")
endfunction()
if(NOT V820_WINDOWS)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL v820_write_host_tools)
endif()

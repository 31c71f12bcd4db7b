# Fails when product code includes a Linux or POSIX header: only platform/, sim/ and tools/
# may. Run by CTest as portable_includes.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/driver/*.h ${SOURCE_DIR}/driver/*.cpp
  ${SOURCE_DIR}/common/*.h ${SOURCE_DIR}/common/*.cpp
  ${SOURCE_DIR}/UtilityTool/*.h ${SOURCE_DIR}/UtilityTool/*.cpp)
set(found "")
foreach(file ${sources})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<(unistd|fcntl|dlfcn|poll|pthread|dirent|pwd|signal|termios|semaphore|spawn|netdb)\\.h>|^[ \t]*#[ \t]*include[ \t]*<(sys|netinet|arpa|linux)/")
  if(lines)
    list(APPEND found "${file}: ${lines}")
  endif()
endforeach()
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "POSIX headers outside platform/, sim/ and tools/:\n${found}")
endif()

# Checks the Windows deliverables' resources (cmake -P; run by CTest as windows_resources):
# each module carries exactly what tools/rc compiles from the same scripts, and the format
# library its "DAT" manifest, byte for byte but for a control class spelt otherwise (atom or
# name, upper or lower case; rescompare, tools/rescompare). Every module is checked, each
# difference named.
#   -DRESCOMPARE=<rescompare> -DBIN=<folder of the deliverables>
#   -DMODULES=<file>=<manifest>[,<manifest>...]|...
string(REPLACE "|" ";" modules "${MODULES}")
set(failed "")
foreach(module IN LISTS modules)
  string(REGEX MATCH "^([^=]+)=(.+)$" pair "${module}")
  set(file "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" manifests "${CMAKE_MATCH_2}")
  execute_process(COMMAND ${RESCOMPARE} "${BIN}/${file}" ${manifests} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(APPEND failed "${file}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "resources differ from tools/rc's in: ${failed}")
endif()

# cmake -DCOMMANDS=<compile_commands.json> -DUNIT=<a joined unit> -DWHOLE=<the whole unit> -P ...
# Compiles WHOLE syntax-only with UNIT's command from COMMANDS: the sources of one target in a
# single unit, so that a file-local name defined twice shows whatever the batch.
file(READ ${COMMANDS} commands)
string(JSON count LENGTH ${commands})
math(EXPR last "${count} - 1")
set(command "")
foreach(i RANGE 0 ${last})
  string(JSON file GET ${commands} ${i} file)
  if(file STREQUAL UNIT)
    string(JSON command GET ${commands} ${i} command)
    string(JSON directory GET ${commands} ${i} directory)
    break()
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "${UNIT} is not in ${COMMANDS}")
endif()
separate_arguments(arguments UNIX_COMMAND "${command}")
# The unit's output and input give way to the syntax-only pass over the whole.
set(whole_arguments "")
set(skip FALSE)
foreach(argument IN LISTS arguments)
  if(skip)
    set(skip FALSE)
  elseif(argument STREQUAL "-o" OR argument STREQUAL "-c" OR argument MATCHES "^-M[TFQ]$")
    set(skip TRUE)
  elseif(NOT argument MATCHES "^-M(D|MD)$")
    list(APPEND whole_arguments ${argument})
  endif()
endforeach()
# The compiler's messages go out as they are.
execute_process(COMMAND ${whole_arguments} -fsyntax-only ${WHOLE}
                WORKING_DIRECTORY ${directory} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${WHOLE} does not compile: two of its sources define a name alike "
                      "(make one unique or move it to a header of theirs)")
endif()

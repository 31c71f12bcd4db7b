# The program, its main dialog and their tests; included by CMakeLists.txt.

# The main dialog, its worker threads and the list of the selected main item, linked by the
# program and the dialog's tests.
add_library(utility_dialog STATIC
  src/utility_dialog.cpp
  src/utility_dialog_state.cpp
  src/utility_item_list.cpp
  src/utility_read.cpp)
target_include_directories(utility_dialog PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(utility_dialog PUBLIC utility_core utility_contract handles mfc
                      PRIVATE overlapped_pipe status_monitor_contract v820_warnings)

# Editing and writing, the mode and menu switches and the configuration files of the dialog.
target_sources(utility_dialog PRIVATE
  src/utility_dialog_edit.cpp
  src/utility_dialog_modes.cpp
  src/utility_dialog_config.cpp
  src/utility_write.cpp)

# The resource script's icons are drawn at build time; each target with the script gets its
# own copy beside its binary folder.
v820_add_host_tool(utility_icons SOURCES src/icons/utility_icons.cpp LIBS v820_pictures)
set(UTILITY_RC_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/src/UtilityTool.rc)
function(utility_add_rc target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/utility_icons)
  set(files ${dir}/utility.ico ${dir}/refresh.ico ${dir}/save.ico ${dir}/cancel.ico)
  add_custom_command(OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND utility_icons ${dir}
    DEPENDS utility_icons
    COMMENT "Drawing the utility's icons"
    VERBATIM)
  v820_add_rc(${target} ${UTILITY_RC_SCRIPT} DEPENDS ${files})
endfunction()

# The program the driver's Maintenance page starts with the printer name.
v820_add_exe(utility_tool "TLV820 UtilityTool"
  SOURCES src/utility_app.cpp
  LIBS utility_dialog mfc_exe winplat_winmain)
utility_add_rc(utility_tool)

# The main dialog in-process against the simulated printer in-process.
v820_add_test(utility_dialog_tests SOURCES
  tests/utility_dialog_test.cpp
  LIBS utility_dialog v820sim)
utility_add_rc(utility_dialog_tests)

# The program as the Maintenance page starts it.
v820_add_test(utility_program_tests SOURCES
  tests/utility_program_test.cpp
  LIBS utility_contract handles v820sim)
target_compile_definitions(utility_program_tests PRIVATE
                           UTILITY_PROGRAM="$<TARGET_FILE_NAME:utility_tool>")
add_dependencies(utility_program_tests utility_tool)
# The dialog's control ids from the program's resource.h.
target_include_directories(utility_program_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)

# Editing, writing, Service mode and the configuration files in the dialog, against the
# simulated printer in-process.
v820_add_test(utility_dialog_write_tests SOURCES
  tests/utility_write_test.cpp
  tests/utility_service_test.cpp
  tests/utility_config_test.cpp
  LIBS utility_dialog v820sim)
utility_add_rc(utility_dialog_write_tests)

# The main dialog's look: every main item's list with its columns whole, in both modes; the
# title bar's minimise box.
v820_add_test(utility_layout_tests SOURCES
  tests/utility_layout_test.cpp
  LIBS utility_dialog v820sim)
utility_add_rc(utility_layout_tests)

# The Printer Info box (status polling, the utility pipe, customer characters) and the
# maintenance buttons.
target_sources(utility_dialog PRIVATE
  src/printer_info_state.cpp
  src/printer_info_dialog.cpp
  src/status_poll.cpp
  src/utility_pipe_server.cpp
  src/customer_characters.cpp
  src/maintenance_operations.cpp)

# The Printer Info box, the utility pipe, customer characters and Restore All, in-process
# against the simulated printer, with pipe clients of the tests' own.
v820_add_test(utility_printer_info_tests SOURCES
  tests/printer_info_test.cpp
  tests/customer_characters_test.cpp
  LIBS utility_dialog v820sim)
utility_add_rc(utility_printer_info_tests)
target_sources(utility_printer_info_tests PRIVATE tests/utility_pipe_bound_test.cpp)

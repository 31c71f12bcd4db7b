# Fails when product code or its tests write Windows text as the stand-in's type: char16_t,
# std::u16string or a u"..."/u'...' literal in place of WCHAR, WideString and TEXT("..."),
# which Windows, where WCHAR is wchar_t, does not take. Run by CTest as windows_text.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/driver/*.h ${SOURCE_DIR}/driver/*.cpp
  ${SOURCE_DIR}/common/*.h ${SOURCE_DIR}/common/*.cpp
  ${SOURCE_DIR}/UtilityTool/*.h ${SOURCE_DIR}/UtilityTool/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp)
set(found "")
foreach(file ${sources})
  file(STRINGS ${file} lines REGEX "char16_t|u16string|(^|[^A-Za-z0-9_'\"%\\])u[\"']")
  if(lines)
    list(APPEND found "${file}: ${lines}")
  endif()
endforeach()
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "Windows text as char16_t, u\"...\" or std::u16string:\n${found}")
endif()

# Fails when product code or its tests write Windows text as the stand-in's type: char16_t,
# std::u16string or a u"..."/u'...' literal in place of WCHAR, WideString and TEXT("..."),
# which Windows, where WCHAR is wchar_t, does not take. Run by CTest as windows_text.
include(${CMAKE_CURRENT_LIST_DIR}/ScanProductSources.cmake)
v820_scan_product_sources(
  "char16_t|u16string|(^|[^A-Za-z0-9_'\"%\\])u[\"']"
  "Windows text as char16_t, u\"...\" or std::u16string"
  driver common UtilityTool bench)

# Fails when product code includes a Linux or POSIX header: only platform/, sim/ and tools/
# may. Run by CTest as portable_includes.
include(${CMAKE_CURRENT_LIST_DIR}/ScanProductSources.cmake)
v820_scan_product_sources(
  "^[ \t]*#[ \t]*include[ \t]*<(unistd|fcntl|dlfcn|poll|pthread|dirent|pwd|signal|termios|semaphore|spawn|netdb)\\.h>|^[ \t]*#[ \t]*include[ \t]*<(sys|netinet|arpa|linux)/"
  "POSIX headers outside platform/, sim/ and tools/"
  driver common UtilityTool)

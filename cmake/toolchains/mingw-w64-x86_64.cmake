# 64-bit Windows with mingw-w64's posix-thread compilers (std::thread, std::mutex need them).
# Libraries come from the mingw sysroot and from the prefix that tools/setup/ensure-windows
# builds (lzo2, lcms2, GoogleTest); programs built here run under Wine through
# tools/setup/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The same default as ensure-windows; both read V820_WINDOWS_DEPS from the environment.
if(DEFINED ENV{V820_WINDOWS_DEPS})
  set(_v820_deps "$ENV{V820_WINDOWS_DEPS}")
else()
  set(_v820_deps "$ENV{HOME}/.cache/v820/windows-x86_64")
endif()
set(V820_WINDOWS_DEPS "${_v820_deps}" CACHE PATH "Prefix of the libraries built for Windows by tools/setup/ensure-windows")
# try_compile projects read this file again without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES V820_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${V820_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the prefix's .pc files alone, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${V820_WINDOWS_DEPS}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# -static takes libgcc, libstdc++ and libwinpthread from their archives, so that no mingw DLL
# has to lie beside a program or library; Windows' own DLLs are still linked through their
# import libraries.
foreach(_v820_kind EXE SHARED MODULE)
  set(CMAKE_${_v820_kind}_LINKER_FLAGS_INIT "-static")
endforeach()

get_filename_component(_v820_wine_run "${CMAKE_CURRENT_LIST_DIR}/../../tools/setup/wine-run" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_v820_wine_run};--default-prefix;${CMAKE_BINARY_DIR}/wine-prefix")

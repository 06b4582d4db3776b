# Cross-builds the 64-bit Windows targets with Debian's MinGW-w64 (the posix thread model: the
# framework needs std::thread). KELVANE_WINDOWS_DEPS names the prefix of the static codec and
# image libraries that scripts/windows-deps builds; pkg-config looks only there.
# CMake reads this file again for each compiler check, where only the variables listed here are
# passed on.
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVANE_WINDOWS_DEPS)

if (NOT KELVANE_WINDOWS_DEPS)
    message (FATAL_ERROR "KELVANE_WINDOWS_DEPS must name the prefix that scripts/windows-deps printed")
endif ()

set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set (CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set (CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set (CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${KELVANE_WINDOWS_DEPS})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set (ENV{PKG_CONFIG_LIBDIR} "${KELVANE_WINDOWS_DEPS}/lib/pkgconfig")
set (ENV{PKG_CONFIG_PATH} "")

# The framework's module sources include the codecs' headers and link a bare "z".
set (CMAKE_C_FLAGS_INIT "-I${KELVANE_WINDOWS_DEPS}/include")
set (CMAKE_CXX_FLAGS_INIT "-I${KELVANE_WINDOWS_DEPS}/include")

# Everything static: the plug-in and the programs import only Windows' own DLLs.
foreach (kind EXE SHARED MODULE)
    set (CMAKE_${kind}_LINKER_FLAGS_INIT "-static -L${KELVANE_WINDOWS_DEPS}/lib")
endforeach ()

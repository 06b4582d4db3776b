# Warning flags for the project's own files only: the framework's module sources compiled into the
# same targets keep their own flags.
set (KELVANE_WARNING_FLAGS
    -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor -Woverloaded-virtual
    -Wreorder -Wunused-parameter -Wno-missing-field-initializers)

if (KELVANE_WERROR)
    list (APPEND KELVANE_WARNING_FLAGS -Werror)
endif ()

# kelvane_add_sources (target file...): adds files to a target and gives them the warning flags.
function (kelvane_add_sources target)
    target_sources (${target} PRIVATE ${ARGN})
    set_source_files_properties (${ARGN} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "${KELVANE_WARNING_FLAGS}")
endfunction ()

# The framework is configured once, by the plug-in's shared-code target (Kelvane): its definitions
# name the product and its formats, and some of the framework's own sources read them. Every target
# that compiles framework sources or includes framework headers takes exactly those definitions and
# include paths, so that each layer's objects are the ones a single shared-code library would hold.
function (kelvane_use_framework_config target)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:Kelvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Kelvane,COMPILE_DEFINITIONS>)
    target_link_libraries (${target} PRIVATE juce::juce_recommended_config_flags)
endfunction ()

# kelvane_add_layer (target [BELOW layer] [FRAMEWORK module...]): a static library of the project's
# own code, on the layer below it, that also compiles the framework modules named: every module the
# layer needs that no layer below holds, so that each module is compiled once in each tree.
function (kelvane_add_layer target)
    cmake_parse_arguments (PARSE_ARGV 1 arg "" "BELOW" "FRAMEWORK")

    add_library (${target} STATIC)
    kelvane_use_framework_config (${target})
    target_include_directories (${target} PUBLIC ${PROJECT_SOURCE_DIR}/source)
    set_target_properties (${target} PROPERTIES
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)

    set (held)

    if (arg_BELOW)
        target_link_libraries (${target} PUBLIC ${arg_BELOW})
        get_target_property (held ${arg_BELOW} KELVANE_FRAMEWORK_MODULES)
        kelvane_skip_framework_modules (${target} ${held})
    endif ()

    foreach (module IN LISTS arg_FRAMEWORK)
        target_link_libraries (${target} PRIVATE juce::${module})
    endforeach ()

    list (APPEND held ${arg_FRAMEWORK})
    set_target_properties (${target} PROPERTIES KELVANE_FRAMEWORK_MODULES "${held}")
endfunction ()

# kelvane_framework_module_sources (variable module): the sources that linking the framework module
# adds to a target. A module target is an interface library whose usage requirements carry its
# sources (which is why the framework asks for PRIVATE links to it): they are its INTERFACE_SOURCES.
function (kelvane_framework_module_sources variable module)
    get_target_property (sources juce::${module} INTERFACE_SOURCES)

    if (NOT sources)
        message (FATAL_ERROR "juce::${module} carries no sources: each layer would compile the modules below it again")
    endif ()

    set (${variable} ${sources} PARENT_SCOPE)
endfunction ()

# kelvane_skip_framework_modules (target module...): the modules' sources, which the target's links
# would bring in again, are not compiled for targets in the target's directory: a layer below holds
# them. The framework marks its own headers the same way.
function (kelvane_skip_framework_modules target)
    foreach (module IN LISTS ARGN)
        kelvane_framework_module_sources (sources ${module})
        set_source_files_properties (${sources} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY TRUE)
    endforeach ()
endfunction ()

# kelvane_link_layer (target layer): a test, tool or benchmark on one layer (and what it rests on).
function (kelvane_link_layer target layer)
    kelvane_use_framework_config (${target})
    target_link_libraries (${target} PRIVATE ${layer})
endfunction ()

# kelvane_add_windows_manifest (target id): Windows' application manifest as a resource of the
# target (id 1 for a program, 2 for a DLL): run with the invoker's privileges, with version 6 of
# the common controls.
# Both files are written only when their contents change, so that configuring again relinks nothing.
function (kelvane_add_windows_manifest target id)
    set (manifest "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
    configure_file ("${PROJECT_SOURCE_DIR}/cmake/kelvane.manifest.in" "${manifest}" @ONLY)
    set (rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest.rc")
    file (CONFIGURE OUTPUT "${rc}" CONTENT "#include <winuser.h>\n${id} RT_MANIFEST \"${manifest}\"\n")
    target_sources (${target} PRIVATE "${rc}")
endfunction ()

# kelvane_windows_icon (): Kelvane's icon for Windows, the Linux desktop icon's artwork
# (packaging/kelvane.svg) drawn at each size Windows shows, as build/icon/kelvane.ico (target
# kelvane_windows_icon), for the programs and the installer.
function (kelvane_windows_icon)
    find_program (KELVANE_RSVG_CONVERT rsvg-convert REQUIRED)
    find_program (KELVANE_ICOTOOL icotool REQUIRED)
    set (svg "${PROJECT_SOURCE_DIR}/packaging/kelvane.svg")
    set (dir "${CMAKE_BINARY_DIR}/icon")
    set (commands)
    set (pictures)

    foreach (size 16 20 24 32 40 48 64 256)
        list (APPEND commands COMMAND "${KELVANE_RSVG_CONVERT}" -w ${size} -h ${size} -o "${dir}/kelvane-${size}.png" "${svg}")
        list (APPEND pictures "${dir}/kelvane-${size}.png")
    endforeach ()

    # The largest picture stays PNG inside the icon file, as Windows expects at 256 pixels.
    list (REMOVE_ITEM pictures "${dir}/kelvane-256.png")
    add_custom_command (OUTPUT "${dir}/kelvane.ico"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
        ${commands}
        COMMAND "${KELVANE_ICOTOOL}" -c -o "${dir}/kelvane.ico" ${pictures} -r "${dir}/kelvane-256.png"
        DEPENDS "${svg}"
        VERBATIM)
    add_custom_target (kelvane_windows_icon ALL DEPENDS "${dir}/kelvane.ico")
endfunction ()

# kelvane_add_windows_icon (target): Kelvane's icon as the program's own, the one Windows shows
# for the file, its window and its shortcuts.
function (kelvane_add_windows_icon target)
    set (ico "${CMAKE_BINARY_DIR}/icon/kelvane.ico")
    set (rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_icon.rc")
    file (CONFIGURE OUTPUT "${rc}" CONTENT "1 ICON \"${ico}\"\n")
    set_source_files_properties ("${rc}" TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${ico}")
    target_sources (${target} PRIVATE "${rc}")
    add_dependencies (${target} kelvane_windows_icon)
endfunction ()

# Warning flags for the project's own files only: the framework's module sources compiled into the
# same targets keep their own flags.
set (KELVANE_WARNING_FLAGS
    -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor -Woverloaded-virtual
    -Wreorder -Wunused-parameter -Wno-missing-field-initializers)

# kelvane_add_sources (target file...): adds files to a target and gives them the warning flags.
function (kelvane_add_sources target)
    target_sources (${target} PRIVATE ${ARGN})
    set_source_files_properties (${ARGN} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "${KELVANE_WARNING_FLAGS}")
endfunction ()

# kelvane_use_shared_code (target): lets a non-plug-in target (tests, tools, benchmarks) include the
# framework's headers configured exactly as the shared code was, and link that library.
function (kelvane_use_shared_code target)
    target_include_directories (${target} PRIVATE
        $<TARGET_PROPERTY:Kelvane,INCLUDE_DIRECTORIES>
        ${PROJECT_SOURCE_DIR}/source)
    target_compile_definitions (${target} PRIVATE
        $<TARGET_PROPERTY:Kelvane,COMPILE_DEFINITIONS>)
    target_link_libraries (${target} PRIVATE Kelvane)
endfunction ()

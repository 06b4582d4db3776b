# cmake -D OUTPUT=file.cpp -D INPUTS="a;b;..." -P embed-presets.cmake: writes the preset files'
# text into a C++ array of raw string literals, in the order given.
set (text "// Written by cmake/embed-presets.cmake from source/presets/factory; do not edit.\n")
string (APPEND text "#include \"FactoryPresetTexts.h\"\n\nconst char* const factoryPresetTexts[] = {\n")
set (count 0)

foreach (input IN LISTS INPUTS)
    file (READ "${input}" content)

    if (content MATCHES "\\)kelvanepreset\"")
        message (FATAL_ERROR "${input} holds the literal's end marker")
    endif ()

    string (APPEND text "    R\"kelvanepreset(${content})kelvanepreset\",\n")
    math (EXPR count "${count} + 1")
endforeach ()

string (APPEND text "};\n\nconst int numFactoryPresetTexts = ${count};\n")
file (WRITE "${OUTPUT}" "${text}")

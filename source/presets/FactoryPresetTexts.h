#pragma once

/** The factory presets' files (source/presets/factory), as text, in their listed order. The build
    writes FactoryPresetTexts.cpp from the files. */
extern const char* const factoryPresetTexts[];
extern const int numFactoryPresetTexts;

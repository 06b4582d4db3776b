#pragma once

#include "processor/MidiLearn.h"

#include <gtest/gtest.h>

#include <cstring>

/** The index of a parameter in the processor's list, by its ID; -1 (and a failure) for none. */
inline int indexOf (const char* id)
{
    for (const auto& info : parameterTable)
        if (std::strcmp (info.id, id) == 0)
            return parameterIndexOf (info);

    ADD_FAILURE() << "no parameter " << id;
    return -1;
}

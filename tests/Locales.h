#pragma once

// Locales whose decimal separator is a comma, for the tests of text that holds numbers. A host may
// set the process's locale from the environment (jalv.gtk3 does); the C library's number reading
// and writing then follow it. scripts/setup builds these locales: a machine without them fails
// the tests that need them rather than skipping them.

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace testLocales
{
/** The locales, each by the names the C libraries know it by (glibc; Windows). */
inline const std::vector<std::vector<const char*>> commaLocales = {
    {"de_DE.UTF-8", "de-DE", "German_Germany.1252"},
    {"fr_FR.UTF-8", "fr-FR", "French_France.1252"},
};

/** Sets the whole C locale to one of the names while it lives; then puts back the one before. */
class ScopedLocale final
{
public:
    explicit ScopedLocale (const std::vector<const char*>& names)
        : before (std::setlocale (LC_ALL, nullptr))
    {
        for (const auto* name : names)
            if (std::setlocale (LC_ALL, name) != nullptr)
            {
                active = name;
                break;
            }
    }

    ~ScopedLocale() { std::setlocale (LC_ALL, before.c_str()); }

    /** The name that took, or empty when none did. */
    std::string active;

    /** True when the locale writes a comma for the decimal point, as the test needs. */
    bool usesComma() const { return ! active.empty() && std::localeconv()->decimal_point[0] == ','; }

private:
    std::string before;
};
} // namespace testLocales

/** Runs the block once under each comma locale; a locale that is missing fails the test. */
#define KELVANE_FOR_EACH_COMMA_LOCALE(locale)                                                                \
    for (const auto& localeNames : testLocales::commaLocales)                                                \
        if (testLocales::ScopedLocale locale (localeNames); ! locale.usesComma())                            \
        {                                                                                                    \
            ADD_FAILURE() << "locale " << localeNames.front() << " is missing: scripts/setup builds it";     \
        }                                                                                                    \
        else

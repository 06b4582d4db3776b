// Text and files from outside as the processor layer reads and writes them: saved states nested
// too deep for the framework's reader, numbers in any locale, and the checked file access.
#include "CraftedText.h"
#include "Locales.h"
#include "ProcessorFixture.h"
#include "processor/state/DecimalText.h"
#include "processor/state/XmlText.h"

namespace
{
using OutsideStateTest = ProcessorFixture;

} // namespace

// A host restoring a state nested 30 000 levels deep (the framework's reader overflows its stack
// there; under Windows already at 7 000): ignored like any damaged state, and the processor goes on.
TEST_F (OutsideStateTest, DeeplyNestedStatesAreIgnored)
{
    processor->setSlotValue (Slot::amount, 0.3f);

    for (const auto levels : {30000, 7000, 9})
    {
        SCOPED_TRACE (levels);
        for (const auto& text : {"<?xml version=\"1.0\"?><VantorState p0=\"0.9\">" + repeated ("<a>", levels),
                                 "<VantorState p0=\"0.9\">" + repeated ("<a>", levels) +
                                     repeated ("</a>", levels) + "</VantorState>"})
        {
            const auto blob = envelope (text);
            processor->setStateInformation (blob.getData(), (int) blob.getSize());
            EXPECT_EQ (processor->getSlotValue (Slot::amount), 0.3f);
        }
    }

    // The nesting a state has, and a little more, still restores.
    const auto wrapped = envelope ("<VantorState p0=\"0.9\"><a><b/></a></VantorState>");
    processor->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    EXPECT_EQ (processor->getSlotValue (Slot::amount), 0.9f);
}

TEST (XmlTextTest, NestingIsBoundedHoweverTheTextIsWritten)
{
    struct Case
    {
        std::string text;
        bool shallow;
    };

    const Case cases[] = {
        {"<a><b><c/></b></a>", true},
        {repeated ("<a>", 8) + repeated ("</a>", 8), true},
        {repeated ("<a>", 9), false},
        {repeated ("<a>", 9) + repeated ("</a>", 9), false},
        {repeated ("<a/>", 200), true},
        {repeated ("<a/>", mostXmlElementStarts), true},
        {repeated ("<a/>", mostXmlElementStarts + 1), false}, // too many element starts
        {repeated ("<a x='/>'>", 9), false},                  // quoted "/>" closes nothing
        {repeated ("<a x=\"</a>\">", 9), false},              // nor a quoted closing tag
        {"<!--" + repeated ("<a>", 20) + "-->", true},        // commented out
        {"<![CDATA[" + repeated ("<a>", 20) + "]]>", true},
        {"<?pi " + repeated ("<a>", 20) + "?>", true},
        {"<!-- -->" + repeated ("<a>", 9), false},
        {"<r>" + repeated ("<a></x>", 100) + "</r>", true}, // siblings, closed by any tag
        {"<r>" + repeated ("<a/ >", 9) + "</r>", false},    // "/ >" does not close
        {repeated ("<a", 9), false},                        // tags that never end
        {repeated ("< a>", 9), false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (xmlNestingIsShallow (juce::String (c.text)), c.shallow) << c.text;
}

// Markup the framework's reader would read by the locale: refused; what is quoted or commented,
// and ASCII markup, pass.
TEST (XmlTextTest, MarkupMustBePlainAscii)
{
    const std::pair<const char*, bool> cases[] = {
        {"<a x=\"caf\xc3\xa9 \x1d\"/>", true},
        {"<!-- gr\xc3\xb6\xc3\x9f"
         "e --><a/>",
         true},
        {"<?xml version=\"1.0\"?>\r\n<a\tx='1'\n/>", true},
        {"<a><![CDATA[\xe2\x80\x83]]></a>", true},
        {"<a \xc3\xa9=\"1\"/>", false},     // a name character only in some locales
        {"<a\xe2\x80\x83x=\"1\"/>", false}, // a space only in some locales
        {"\x1d<a/>", false},                // white space only in UTF-8 locales
        {"<a x=\"1\"\x1d/>", false},
        {"<a>\xe2\x80\x83</a>", false},
    };

    for (const auto& [text, plain] : cases)
        EXPECT_EQ (xmlMarkupIsAscii (juce::String::fromUTF8 (text)), plain) << text;
}

// Numbers in presets and on command lines read the same wherever the decimal separator is a comma
// (the C library's strtod stops at the point there).
TEST (DecimalTextTest, ReadsWithAPointInEveryLocale)
{
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };

    const Case cases[] = {
        {"0.5", 0.5},     {"-2.5e3", -2500.0}, {"+1", 1.0},      {" 3 ", 3.0}, {"1e-400", 0.0},
        {"-1e-400", 0.0}, {"0x10", 16.0},      {".5", 0.5},      {"5.", 5.0},  {"1E2", 100.0},
        {"250.0", 250.0}, {"1e400", {}},       {"0x1p2000", {}}, {"1x", {}},   {"", {}},
        {"1,5", {}},      {"nan", {}},         {"inf", {}},      {"--1", {}},  {"+-1", {}},
        {"1e", {}},       {"0x", {}},          {".", {}},        {"1 2", {}},
    };

    const auto check = [&cases]
    {
        for (const auto& c : cases)
        {
            const auto v = strictDecimal (c.text);
            EXPECT_EQ (v.has_value(), c.value.has_value()) << c.text;

            EXPECT_EQ (v.value_or (-1.0), c.value.value_or (-1.0)) << c.text;
        }

        EXPECT_EQ (strictFloat ("0.1").value_or (0.0f), 0.1f);
        EXPECT_FALSE (strictFloat ("1e39").has_value());
    };

    check();

    KELVANE_FOR_EACH_COMMA_LOCALE (locale)
    {
        SCOPED_TRACE (locale.active);
        check();

        // What the processor writes reads back the same: the framework writes with a point.
        // (The processor holds its stages by value: far too large for the stack.)
        const auto p = std::make_unique<VantorProcessor>();
        p->setSlotValue (Slot::amount, 0.123456789f);
        juce::MemoryBlock state;
        p->getStateInformation (state);
        const auto q = std::make_unique<VantorProcessor>();
        q->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (q->getSlotValue (Slot::amount), 0.123456789f);
    }
}

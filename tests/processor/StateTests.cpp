#include "ProcessorFixture.h"
#include "processor/state/Utf8Text.h"
#include "processor/state/XmlText.h"

namespace
{
using StateTest = ProcessorFixture;

/** Wraps XML text in the framework's binary envelope. */
juce::MemoryBlock blobFromXml (const juce::String& xml)
{
    const auto parsed = juce::parseXML (xml);
    juce::MemoryBlock m;

    if (parsed != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*parsed, m);

    return m;
}

juce::String stateXml (const juce::String& attributes, const juce::String& tag = "VantorState")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + tag + " " + attributes + "/>";
}

void restore (VantorProcessor& p, const juce::MemoryBlock& m)
{
    p.setStateInformation (m.getData(), (int) m.getSize());
}

std::array<float, 36> slots (const VantorProcessor& p)
{
    std::array<float, 36> s{};

    for (int i = 0; i < 36; ++i)
        s[(size_t) i] = p.getSlotValue (i);

    return s;
}
} // namespace

TEST_F (StateTest, FreshBlobLayout)
{
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    const auto size = blob.getSize();

    ASSERT_GT (size, 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    const auto length = (juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) |
                        ((juce::uint32) bytes[6] << 16) | ((juce::uint32) bytes[7] << 24);
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), (size_t) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VantorState");
    ASSERT_EQ (xml->getNumAttributes(), 36);
    EXPECT_EQ (xml->getNumChildElements(), 0);

    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (xml->getAttributeName (i), "p" + juce::String (i));

    EXPECT_EQ (xml->getStringAttribute ("p31"), "60.0");
    EXPECT_EQ (xml->getStringAttribute ("p19"), "1.0");
    EXPECT_EQ (xml->getStringAttribute ("p24"), "250.0");
}

TEST_F (StateTest, RoundTripIntoAFreshProcessor)
{
    const float values[36] = {0.33f, 7.5f,  0.125f, -3.3f, 123.45f, 900,   4000, 12000, 0.1f,
                              0.9f,  0.0f,  1.0f,   2500,  3.3f,    4.4f,  0.6f, 0.7f,  -12.5f,
                              3,     0.25f, 1,      0,     1,       0.42f, 777,  0.9f,  5.5f,
                              0.01f, -0.3f, 6.6f,   0.8f,  61.5f,   -2,    1,    1,     0.55f};

    for (int i = 0; i < 36; ++i)
        processor->slotValues[(size_t) i] = values[i];

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);

    auto other = std::make_unique<VantorProcessor>();
    restore (*other, blob);

    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (other->getSlotValue (i), values[i]) << "slot " << i;

    EXPECT_FLOAT_EQ (other->gainParam->get(), -12.5f);
    EXPECT_EQ (other->modeParam->get(), 3);
    EXPECT_TRUE (other->freezeParam->get());
}

TEST_F (StateTest, MissingNonNumericAndExtraAttributes)
{
    processor->slotValues[5] = 1234.0f;
    restore (*processor, blobFromXml (stateXml ("p0=\"0.5\" p7=\"abc\" other=\"9\" P3=\"4\"")));

    EXPECT_FLOAT_EQ (processor->getSlotValue (0), 0.5f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (5), 1234.0f); // missing: unchanged
    EXPECT_FLOAT_EQ (processor->getSlotValue (7), 0.0f);    // not a number: 0
    EXPECT_FLOAT_EQ (processor->getSlotValue (3), 0.0f);    // names are case-sensitive

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 36);
    EXPECT_FALSE (xml->hasAttribute ("other"));
}

TEST_F (StateTest, TagTestIgnoresCase)
{
    restore (*processor, blobFromXml (stateXml ("p0=\"0.25\"", "vantorSTATE")));
    EXPECT_FLOAT_EQ (processor->getSlotValue (0), 0.25f);

    restore (*processor, blobFromXml (stateXml ("p0=\"0.75\"", "OtherState")));
    EXPECT_FLOAT_EQ (processor->getSlotValue (0), 0.25f);
}

TEST_F (StateTest, ShortForeignAndDamagedBlobsChangeNothing)
{
    const auto before = slots (*processor);
    auto good = blobFromXml (stateXml ("p0=\"0.9\""));

    std::vector<juce::MemoryBlock> bad;
    bad.emplace_back();                   // empty
    bad.emplace_back (good.getData(), 8); // header only
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    bad.push_back (wrongMagic);
    auto negativeLength = good;
    static_cast<juce::uint8*> (negativeLength.getData())[7] = 0x80;
    bad.push_back (negativeLength);
    auto garbled = good;
    for (size_t i = 8; i < garbled.getSize(); ++i)
        if (garbled[i] == '<')
            garbled[i] = '#';
    bad.push_back (garbled);
    juce::MemoryBlock notXml;
    notXml.append ("VC2!\x05\x00\x00\x00hello", 13);
    bad.push_back (notXml);

    // Text that is not UTF-8: a lead byte whose sequence is cut short by the end of the text (the
    // framework's parser would read past it), a byte that no UTF-8 text holds, and an overlong
    // form (the framework's string code would write past the end of its copy).
    // And a processing instruction followed by text inside the element, on which the framework's
    // parser would loop for ever.
    for (const auto* text : {"<VantorState p0=\"0.9\"/>\xe2", "<VantorState p0=\"0.9\xff\"/>",
                             "<?xml version=\"1.0\"?><VantorState p0=\"0.9\" x=\"\xe0\x96\x91\"/>",
                             "<?xml version=\"1.0\"?><VantorState p0=\"0.9\"><?x?>a</VantorState>"})
    {
        juce::MemoryBlock m;
        const auto length = (juce::uint32) std::strlen (text);
        m.append ("VC2!", 4);
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        m.append (&le, 4);
        m.append (text, length);
        bad.push_back (m);
    }

    for (const auto& b : bad)
        restore (*processor, b);

    processor->setStateInformation (nullptr, 0);
    EXPECT_EQ (slots (*processor), before);
}

TEST_F (StateTest, LengthFieldLongerThanTheDataIsCut)
{
    auto blob = blobFromXml (stateXml ("p0=\"0.4\""));
    auto* bytes = static_cast<juce::uint8*> (blob.getData());
    bytes[4] = 0xff;
    bytes[5] = 0xff;
    restore (*processor, blob);
    EXPECT_FLOAT_EQ (processor->getSlotValue (0), 0.4f);
}

TEST_F (StateTest, NonFiniteValuesCountAsMissing)
{
    processor->slotValues[2] = 0.3f;
    restore (*processor, blobFromXml (stateXml (
                             "p1=\"1e999\" p2=\"nan\" p4=\"-1e999\" p5=\"1e300\" p6=\"inf\" p0=\"0.5\"")));

    EXPECT_FLOAT_EQ (processor->getSlotValue (1), 1.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (2), 0.3f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (4), 200.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (5), 800.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (6), 3000.0f);
    EXPECT_FLOAT_EQ (processor->rateParam->get(), 1.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (0), 0.5f);

    for (int i = 0; i < 36; ++i)
        EXPECT_TRUE (std::isfinite (processor->getSlotValue (i)));
}

// Exponents too long for the framework's number reader (its int would overflow, checked under
// UBSan) mean what they say: infinity (ignored, as any value that is not finite) or zero.
TEST_F (StateTest, VeryLongExponents)
{
    processor->slotValues[2] = 0.3f;
    restore (*processor,
             blobFromXml (stateXml ("p0=\"0.8e-20920000000\" p2=\"0.8E+20920000000\" "
                                    "p3=\"  -1.5e0000000000002\" p4=\"5e-99999999999\" p5=\"2e\"")));

    EXPECT_EQ (processor->getSlotValue (0), 0.0f);
    EXPECT_EQ (processor->getSlotValue (2), 0.3f);
    EXPECT_EQ (processor->getSlotValue (3), -150.0f);
    EXPECT_EQ (processor->getSlotValue (4), 0.0f);
    EXPECT_EQ (processor->getSlotValue (5), 2.0f);
}

TEST_F (StateTest, RestoredValuesReachTheParameters)
{
    prepare();
    restore (*processor, blobFromXml (stateXml ("p24=\"500\" p18=\"2.7\" p20=\"0.5\" p21=\"0.6\"")));
    EXPECT_FLOAT_EQ (plainValue ("gtime"), 500.0f);
    EXPECT_EQ (processor->modeParam->get(), 2);
    EXPECT_FALSE (processor->freezeParam->get());
    EXPECT_TRUE (processor->reverseParam->get());

    juce::AudioBuffer<float> b (2, 16);
    b.clear();
    processBlock (b);
    EXPECT_FLOAT_EQ (processor->getSlotValue (24), 500.0f);

    // Unclamped until the next block, then the parameter's clamped value.
    restore (*processor, blobFromXml (stateXml ("p24=\"5000\"")));
    EXPECT_FLOAT_EQ (processor->getSlotValue (24), 5000.0f);
    processBlock (b);
    EXPECT_FLOAT_EQ (processor->getSlotValue (24), 1000.0f);
}

// A mode far outside the int range, restored: truncated and clamped without an undefined
// conversion (checked under UBSan), in the parameter, the block and the editor's view of the slot.
TEST_F (StateTest, HugeModeValuesClampWithoutOverflow)
{
    struct Case
    {
        const char* text;
        int mode;
    };

    const Case cases[] = {{"3e9", 5}, {"1e20", 5}, {"-1e20", 0}, {"-3e9", 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        processor = std::make_unique<VantorProcessor>();
        prepare();
        restore (*processor, blobFromXml (stateXml ("p18=\"" + juce::String (c.text) + "\"")));
        EXPECT_EQ (processor->modeParam->get(), c.mode);
        EXPECT_EQ (glitchModeFrom (processor->getSlotValue (Slot::mode)), c.mode);

        juce::AudioBuffer<float> b (2, 32);
        b.clear();
        processBlock (b, noteOn());
        EXPECT_EQ (processor->getSlotValue (Slot::mode), (float) c.mode);
    }
}

TEST_F (StateTest, RestoreBeforePrepare)
{
    restore (*processor, blobFromXml (stateXml ("p12=\"500\" p33=\"1\" p34=\"1\" p22=\"1\" p31=\"7\"")));
    EXPECT_FLOAT_EQ (processor->getSlotValue (12), 500.0f);
    EXPECT_FLOAT_EQ (plainValue ("mfreq"), 500.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (33), 1.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (34), 1.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (22), 1.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (31), 7.0f);

    prepare();
    const auto out = render (sine (200.0f, 0.5f, sampleRate), 4096);
    EXPECT_TRUE (std::isfinite (out.getMagnitude (0, 4096)));
}

TEST (Utf8TextTest, OnlyWellFormedUtf8Passes)
{
    struct Case
    {
        const char* bytes;
        bool wellFormed;
    };

    const Case cases[] = {
        {"plain ASCII", true},
        {"caf\xc3\xa9 \xe2\x96\xb6 \xf0\x9f\x8e\xb5", true}, // two, three and four bytes
        {"\xef\xbf\xbd\xf4\x8f\xbf\xbf", true},              // U+FFFD, U+10FFFF
        {"a\0\0", true},                                     // zero bytes at the end
        {"a\0b", false},                                     // text after a zero byte
        {"\xc0\xaf", false},                                 // overlong '/'
        {"\xe0\x96\x91", false},                             // overlong U+0591
        {"\xf0\x8f\xbf\xbf", false},                         // overlong U+FFFF
        {"\xed\xa0\x80", false},                             // a surrogate
        {"\xf4\x90\x80\x80", false},                         // past U+10FFFF
        {"\xe2\x96", false},                                 // cut short
        {"\x80", false},                                     // a stray continuation
        {"\xe2\x28\xa1", false},                             // not a continuation
        {"\xf8\x88\x80\x80\x80", false},                     // five bytes
        {"\xfe", false},
    };

    for (const auto& c : cases)
    {
        // The table's strings end at their first zero byte, except the two that hold one.
        const auto size = c.bytes[0] == 'a' && c.bytes[1] == 0 ? 3 : std::strlen (c.bytes);
        EXPECT_EQ (isWellFormedUtf8 (c.bytes, size), c.wellFormed)
            << juce::String::toHexString (c.bytes, (int) size);
    }
}

TEST_F (StateTest, NonAsciiTextInAStateStillRestores)
{
    const auto blob =
        blobFromXml (juce::String::fromUTF8 ("<VantorState p0=\"0.25\" note=\"caf\xc3\xa9 \xe2\x96\xb6\"/>"));
    restore (*processor, blob);
    EXPECT_EQ (processor->getSlotValue (0), 0.25f);
}

TEST (XmlTextTest, OnlyPredefinedEntitiesAndCompleteCharacterReferences)
{
    struct Case
    {
        const char* text;
        bool safe;
    };

    const Case cases[] = {
        {"<a b=\"x&#10;y&#xA;&amp;\"/>", true}, // what the framework writes for a line break
        {"<a>&#x41;&#65;&#x10FFFF;&#1114111;</a>", true},
        {"<a>A&#x0", false},     // cut short at the end: the reader steps past it
        {"<a>&#x41</a>", false}, // no ';'
        {"<a>&#;</a>", false},
        {"<a>&#x;</a>", false},
        {"<a>&#0;</a>", false},          // no character
        {"<a>&#xD800;</a>", false},      // a surrogate
        {"<a>&#x110000;</a>", false},    // beyond Unicode
        {"<a>&#x000000041;</a>", false}, // more digits than the reader takes
        {"<a>&#99999999999999;</a>", false},
        {"<a>& #65; &#</a>", false},
        {"<a b=\"&lt;&gt;&quot;&apos;\"/>", true},
        {"<K>&<l>&#XF;", false},  // an entity whose name the reader would parse as XML
        {"<a>&nbsp;</a>", false}, // no entity is declared
        {"<a>&amp</a>", false},
        {"<a>AT&T</a>", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (xmlTextIsSafeToParse (c.text), c.safe) << c.text;
}

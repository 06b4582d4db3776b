/*
 * Turns the renderer's command line into a RenderOptions value or a message for the user, and
 * builds the help text. parseRenderOptions reads the arguments once, left to right, and checks
 * each value as it meets it; rules that span several options, and the input and output paths, wait
 * until the loop is done. The first bad argument ends the parse. The parameter table feeds the
 * help, the check of --set IDs and the error for an unknown ID, so all three agree.
 * argumentFromUtf8 stands apart: the parser takes finished strings and does not call it.
 */
#include "render/RenderOptions.h"

#include "processor/Parameters.h"
#include "processor/state/DecimalText.h"
#include "processor/state/Utf8Text.h"

namespace
{
// The position in this array is the number stored as the sync division, so the order matters:
// "1/8" is 2. divisionFrom has the count written into its loop limit and its highest accepted
// number, and both must change with this array.
constexpr const char* divisionNames[] = {"1/2", "1/4", "1/8", "1/16", "1/32"};

juce::String parameterList()
{
    juce::String s;

    for (const auto& p : parameterTable)
        s << "  " << juce::String (p.id).paddedRight (' ', 9) << juce::String (p.name).paddedRight (' ', 16)
          << juce::String (p.minValue) << " .. " << juce::String (p.maxValue) << "  (default "
          << juce::String (p.defaultValue) << ")\n";

    return s;
}

const ParameterInfo* findParameter (const juce::String& id)
{
    for (const auto& p : parameterTable)
        if (id == p.id)
            return &p;

    return nullptr;
}

// Takes a name or its index, so "1/8" and "2" both give 2, while "2.5" and "5" are refused. Any
// negative result means failure to the caller.
int divisionFrom (const juce::String& text)
{
    for (int i = 0; i < 5; ++i)
        if (text == divisionNames[i])
            return i;

    if (const auto n = strictDecimal (text); n && *n == std::floor (*n) && *n >= 0 && *n <= 4)
        return (int) *n;

    return -2;
}
} // namespace

std::optional<juce::String> argumentFromUtf8 (const char* bytes, size_t length)
{
    // The length check comes first because fromUTF8 takes its byte count as an int; a longer
    // length would change value in the cast below. Malformed bytes give nullopt, not a string with
    // replaced characters.
    if (length > (size_t) std::numeric_limits<int>::max() || ! isWellFormedUtf8 (bytes, length))
        return std::nullopt;

    return juce::String::fromUTF8 (bytes, (int) length);
}

juce::String renderHelpText()
{
    // The option lines are fixed text, so the ranges in them, such as 0-5 for --hold and 1-12 for
    // --scene, must be kept in step with the checks in parseRenderOptions by hand. Only the
    // parameter list at the end follows its table.
    return juce::String (
               "Usage: kelvane-render INPUT OUTPUT [options]\n"
               "       kelvane-render --demo OUTPUT [options]\n\n"
               "Runs Kelvane offline on an audio file (WAV, AIFF, FLAC, Ogg Vorbis) at the file's sample "
               "rate\n"
               "and writes a WAV file. OUTPUT \"-\" writes it to standard output; a device or a named pipe\n"
               "is written in place.\n\n"
               "Options:\n"
               "  --bits 16|24|32       output sample format (32 = float, the default)\n"
               "  --set ID=VALUE        set a parameter by ID to a plain value (repeatable)\n"
               "  --slot N=VALUE        set a slot without a parameter: 22 auto-trigger block, 33 filter "
               "switch,\n"
               "                        34 auto-trigger on, 31 and 32 reserved (repeatable)\n"
               "  --preset NAME|FILE    start from a preset (a factory or user preset's name, or a\n"
               "                        .kelvanepreset file); --set and --slot change it further\n"
               "  --list-presets        list the presets: name, two spaces, description\n"
               "  --state FILE          restore a saved state before rendering\n"
               "  --save-state FILE     save the state after rendering\n"
               "  --midi FILE.mid       play notes and controllers from a MIDI file (scene keys play\n"
               "                        scenes while held)\n"
               "  --trigger-at SECONDS  a note-on at that time (repeatable)\n"
               "  --hold MODE           hold a glitch in mode 0-5 from the start, as a mode button does\n"
               "  --sync DIVISION       lock the glitch rate to the tempo: 1/2 1/4 1/8 1/16 1/32 (or 0-4)\n"
               "  --tempo BPM           the host's tempo, for --sync and the scenes (else 120 for them)\n"
               "  --scene N             play scene N (1-12; 0 none) for the whole render, as a host\n"
               "                        whose transport runs from bar 1 at --tempo\n"
               "  --sample FILE         loop an audio file into the input, as if dropped on the window\n"
               "  --tail SECONDS        render this much silence after the input\n"
               "  --block N             block size in samples (default 512)\n"
               "  --seed N              seed the random source: the same command gives the same file\n"
               "  --help                this text\n\n"
               "Parameters (ID, name, range, default):\n") +
           parameterList();
}

// On success the message is empty; on failure the options are nullopt, so values stored before the
// bad argument are dropped. --help and --list-presets return at once, which skips the later
// arguments and the checks after the loop.
std::pair<std::optional<RenderOptions>, juce::String> parseRenderOptions (const juce::StringArray& args)
{
    RenderOptions o;
    juce::StringArray positional;
    const auto fail = [] (const juce::String& message) {
        return std::pair<std::optional<RenderOptions>, juce::String>{std::nullopt, message};
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];

        // Moves i onto the value, so the loop does not read it again as an option or a path. The
        // value is taken whatever it looks like: "--seed -5" gives "-5", and a following "--demo"
        // would be taken as a value too.
        const auto value = [&]() -> std::optional<juce::String>
        {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };

        if (a == "--help" || a == "-h")
        {
            o.showHelp = true;
            return {o, {}};
        }

        if (a == "--list-presets")
        {
            o.listPresets = true;
            return {o, {}};
        }

        if (a == "--demo")
        {
            o.demo = true;
            continue;
        }

        // Only two dashes mark an option. A lone "-" must land here, as it names standard output.
        if (! a.startsWith ("--"))
        {
            positional.add (a);
            continue;
        }

        // Every option handled below takes a value; one without a value has to be handled above
        // this line, or it would swallow the next argument.
        const auto v = value();

        if (! v)
            return fail (a + " needs a value");

        // Parsed once for all options. It may well be empty for names and files, so each numeric
        // branch tests it before use.
        const auto number = strictDecimal (*v);

        if (a == "--bits")
        {
            if (! number || (*number != 16 && *number != 24 && *number != 32))
                return fail ("--bits takes 16, 24 or 32, not \"" + *v + "\"");
            o.bits = (int) *number;
        }
        else if (a == "--block")
        {
            if (! number || *number < 1 || *number > 65536 || *number != std::floor (*number))
                return fail ("--block takes a whole number of samples from 1 to 65536, not \"" + *v + "\"");
            o.blockSize = (int) *number;
        }
        else if (a == "--set")
        {
            // Splits at the first "=": "mix=0.5" gives "mix" and "0.5". Without an "=" the first
            // part is the whole text, hence the separate test below.
            const auto id = trimmedOfAsciiSpace (v->upToFirstOccurrenceOf ("=", false, false));
            const auto text = v->fromFirstOccurrenceOf ("=", false, false);

            if (! v->contains ("="))
                return fail ("--set takes ID=VALUE, not \"" + *v + "\"");

            if (findParameter (id) == nullptr)
                return fail ("Unknown parameter ID \"" + id + "\". Valid IDs:\n" + parameterList());

            const auto n = strictFloat (text);
            if (! n)
                return fail ("The value for " + id + " is not a number: \"" + text + "\"");

            // The table's minimum and maximum are not applied here. Repeated IDs are all kept, in
            // command-line order.
            o.parameters.emplace_back (id, *n);
        }
        else if (a == "--slot")
        {
            const auto index = strictDecimal (v->upToFirstOccurrenceOf ("=", false, false));
            const auto n = strictFloat (v->fromFirstOccurrenceOf ("=", false, false));

            if (! v->contains ("=") || ! index || ! n)
                return fail ("--slot takes N=VALUE with numbers, not \"" + *v + "\"");

            // The range is tested before the cast because converting a double that an int cannot
            // hold is undefined. 40 becomes -1 and is refused; 22.5 becomes 22, which no longer
            // equals the index, and is refused too.
            const auto slot = *index >= 0.0 && *index <= 35.0 ? (int) *index : -1;
            if (*index != slot || ! (slot == 22 || (slot >= 31 && slot <= 34)))
                return fail ("--slot is for the slots without a parameter (22, 31, 32, 33, 34); use --set "
                             "for the others");

            o.slots.emplace_back (slot, *n);
        }
        else if (a == "--state")
            o.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (*v);
        else if (a == "--preset")
        {
            // An empty preset means none was given in the check after the loop, so a blank value
            // is refused here instead of being ignored. The text is stored untrimmed.
            if (trimmedOfAsciiSpace (*v).isEmpty())
                return fail ("--preset takes a preset's name or file (see --list-presets)");
            o.preset = *v;
        }
        else if (a == "--save-state")
            o.saveStateFile = juce::File::getCurrentWorkingDirectory().getChildFile (*v);
        else if (a == "--midi")
            o.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (*v);
        else if (a == "--sample")
            o.sampleFile = juce::File::getCurrentWorkingDirectory().getChildFile (*v);
        else if (a == "--trigger-at")
        {
            if (! number || *number < 0)
                return fail ("--trigger-at takes a time in seconds, not \"" + *v + "\"");
            o.triggerTimes.push_back (*number);
        }
        else if (a == "--hold")
        {
            if (! number || *number != std::floor (*number) || *number < 0 || *number > 5)
                return fail ("--hold takes a glitch mode from 0 to 5, not \"" + *v + "\"");
            o.holdMode = (int) *number;
        }
        else if (a == "--sync")
        {
            o.syncDivision = divisionFrom (*v);
            if (o.syncDivision < 0)
                return fail ("--sync takes 1/2, 1/4, 1/8, 1/16 or 1/32 (or 0 to 4), not \"" + *v + "\"");
        }
        else if (a == "--tempo")
        {
            if (! number || *number <= 0 || *number > 999)
                return fail ("--tempo takes beats per minute above 0, not \"" + *v + "\"");
            o.tempo = *number;
        }
        else if (a == "--scene")
        {
            if (! number || *number != std::floor (*number) || *number < 0 || *number > 12)
                return fail ("--scene takes a scene from 1 to 12 (0 for none), not \"" + *v + "\"");
            o.scene = (int) *number;
        }
        else if (a == "--tail")
        {
            if (! number || *number < 0 || *number > 3600)
                return fail ("--tail takes seconds from 0 to 3600, not \"" + *v + "\"");
            o.tailSeconds = *number;
        }
        else if (a == "--seed")
        {
            // Whole numbers that an int64 holds; beyond that the conversion is undefined.
            if (! number || *number != std::floor (*number) || std::abs (*number) > 9.0e18)
                return fail ("--seed takes a whole number, not \"" + *v + "\"");
            o.seed = (juce::int64) *number;
        }
        else
        {
            return fail ("Unknown option " + a + " (see --help)");
        }
    }

    // Checked after the loop so that --sync and --tempo may come in either order. A tempo of 0 or
    // less counts as not given, which is why --tempo refuses 0.
    if (o.syncDivision >= 0 && o.tempo <= 0)
        return fail ("--sync needs --tempo BPM");

    if (o.preset.isNotEmpty() && o.stateFile != juce::File())
        return fail ("--preset and --state each set the whole state; give one of them");

    // With --demo the only path is the output, so the output is at expected - 1 in both cases:
    // index 0 with --demo, otherwise 1.
    const auto expected = o.demo ? 1 : 2;

    if (positional.size() != expected)
        return fail (o.demo ? "Usage: kelvane-render --demo OUTPUT [options] (see --help)"
                            : "Usage: kelvane-render INPUT OUTPUT [options] (see --help)");

    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (! o.demo)
        o.input = cwd.getChildFile (positional[0]);

    // Only the output treats "-" specially; as input it is a file of that name. For standard
    // output, o.output stays unset.
    o.toStandardOutput = positional[expected - 1] == "-";

    if (! o.toStandardOutput)
        o.output = cwd.getChildFile (positional[expected - 1]);

    return {o, {}};
}

// kelvane-preset-files: writes the factory presets in the plug-in formats' own preset files, from
// the same built-in presets that the window and the renderer use.
//
//   kelvane-preset-files vst3 FOLDER CLASS_ID   one NAME.vstpreset per preset; CLASS_ID is the
//                                               component's class ID as 32 hex digits
//   kelvane-preset-files lv2 BUNDLE PLUGIN_URI  presets.ttl in the bundle, and each preset
//                                               declared in its manifest.ttl
//   kelvane-preset-files state-text FILE        prints a preset file's state as the framework's
//                                               base-64 text (the standalone app's settings hold
//                                               the state that way)
#include "presets/PresetLibrary.h"

#include <iostream>

namespace
{
/** The preset's URI part: its name in lower case, runs of other characters as one '-'. */
juce::String slug (const juce::String& name)
{
    juce::String s;

    for (auto c : name.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            s << juce::String::charToString (c);
        else if (s.isNotEmpty() && ! s.endsWithChar ('-'))
            s << "-";
    }

    return s.trimCharactersAtEnd ("-");
}

/** A Turtle string literal. */
juce::String literal (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

bool writeFile (const juce::File& file, const void* data, size_t size)
{
    const juce::TemporaryFile temporary (file);

    if (! temporary.getFile().replaceWithData (data, size))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

/** A .vstpreset: the header (format version 1, the class ID, the chunk list's offset), the
    component state (the processor's saved state), and a chunk list naming that one chunk. All
    numbers little-endian. */
juce::MemoryBlock vstPreset (const Preset& preset, const juce::String& classId)
{
    const auto state = preset.stateBlob();
    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classId.toRawUTF8(), 32);
    out.writeInt64 (headerSize + (juce::int64) state.getSize());
    out.write (state.getData(), state.getSize());
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (headerSize);
    out.writeInt64 ((juce::int64) state.getSize());
    return out.getMemoryBlock();
}

int writeVst3 (const juce::File& folder, const juce::String& classId)
{
    if (classId.length() != 32 || ! classId.containsOnly ("0123456789ABCDEFabcdef"))
    {
        std::cerr << "kelvane-preset-files: the class ID must be 32 hex digits\n";
        return 2;
    }

    if (! folder.createDirectory())
    {
        std::cerr << "kelvane-preset-files: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& preset : PresetLibrary::factoryPresets())
    {
        const auto data = vstPreset (preset, classId.toUpperCase());

        if (! writeFile (folder.getChildFile (preset.name + ".vstpreset"), data.getData(), data.getSize()))
        {
            std::cerr << "kelvane-preset-files: cannot write " << preset.name << ".vstpreset\n";
            return 1;
        }
    }

    return 0;
}

int writeLv2 (const juce::File& bundle, const juce::String& pluginUri)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    auto manifestText = manifest.loadFileAsString();

    if (manifestText.isEmpty())
    {
        std::cerr << "kelvane-preset-files: no manifest in " << bundle.getFullPathName() << "\n";
        return 1;
    }

    // The framework's LV2 wrapper restores a state from this property: the processor's saved
    // state in the framework's base-64 text.
    const auto stateProperty = "<" + pluginUri + ":StateString>";

    juce::String presets ("@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                          "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                          "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n");
    juce::String declarations;

    for (const auto& preset : PresetLibrary::factoryPresets())
    {
        const auto uri = "<" + pluginUri + "/presets/" + slug (preset.name) + ">";

        presets << "\n"
                << uri << "\n"
                << "\ta pset:Preset ;\n"
                << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                << "\trdfs:label " << literal (preset.name) << " ;\n"
                << "\trdfs:comment " << literal (preset.description) << " ;\n"
                << "\tstate:state [\n"
                << "\t\t" << stateProperty << " " << literal (preset.stateBlob().toBase64Encoding()) << "\n"
                << "\t] .\n";

        if (! manifestText.contains (uri))
            declarations << "\n"
                         << uri << "\n"
                         << "\ta pset:Preset ;\n"
                         << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                         << "\trdfs:seeAlso <presets.ttl> .\n";
    }

    if (! manifestText.contains ("<" + pluginUri + ":StateString>\n"))
        declarations << "\n"
                     << stateProperty << "\n"
                     << "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
                     << "\trdfs:label \"State\" ;\n"
                     << "\trdfs:comment \"The plug-in's whole saved state.\" .\n";

    const auto presetsText = presets.toStdString();
    const auto newManifest = (manifestText + declarations).toStdString();

    if (! writeFile (bundle.getChildFile ("presets.ttl"), presetsText.data(), presetsText.size()) ||
        ! writeFile (manifest, newManifest.data(), newManifest.size()))
    {
        std::cerr << "kelvane-preset-files: cannot write into " << bundle.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 3 && args[0] == "vst3")
        return writeVst3 (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]), args[2]);

    if (args.size() == 3 && args[0] == "lv2")
        return writeLv2 (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]), args[2]);

    if (args.size() == 2 && args[0] == "state-text")
    {
        const auto [preset, error] =
            Preset::fromFile (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));

        if (! preset)
        {
            std::cerr << "kelvane-preset-files: " << error << "\n";
            return 1;
        }

        std::cout << preset->stateBlob().toBase64Encoding() << "\n";
        return 0;
    }

    std::cerr << "usage: kelvane-preset-files vst3 FOLDER CLASS_ID\n"
                 "       kelvane-preset-files lv2 BUNDLE PLUGIN_URI\n"
                 "       kelvane-preset-files state-text FILE\n";
    return 2;
}

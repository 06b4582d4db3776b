// The built LV2 bundle in a lilv host, as Ardour, Carla and jalv load it: the factory presets are
// listed, each restores exactly its state into a running instance, and the instance renders.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Drives a plug-in bundle through lilv's C API from a test fixture that owns the lilv world, a
// URID table and the host features. The tests look presets up by label, compare the state text a
// preset holds with what a running instance saves, then render a sine through that instance.
// Everything depends on one shared UridMap: lilv, the plug-in and the save callback must agree on
// the same numbers. An instance is created, restored, connected to buffers, activated, run and
// freed in that order, before TearDown releases the world.
constexpr const char* pluginUri = KELVANE_LV2_URI;
constexpr double sampleRate = 48000.0;
// Both the maximum announced to the plug-in through maxBlock and the length of every run call, so
// the two cannot disagree.
constexpr uint32_t blockSize = 512;

/** The bundle built in this tree, or the one KELVANE_LV2_BUNDLE names (an installed package's). */
std::string bundlePath()
{
    const char* installed = std::getenv ("KELVANE_LV2_BUNDLE");
    // A variable that is set but empty counts as unset and falls back to the built bundle.
    return installed != nullptr && *installed != '\0' ? installed : KELVANE_LV2_BUNDLE_DIR;
}

/** The factory presets' names, read from their source files. */
std::vector<std::string> factoryNames()
{
    std::vector<std::string> names;
    const std::regex nameAttribute ("<KelvanePreset name=\"([^\"]*)\"");

    // The directory order is unspecified, so callers must not rely on the order of the names. A
    // file without a matching element is skipped, which then shows up in the test's count of
    // names.
    for (const auto& entry : std::filesystem::directory_iterator (KELVANE_FACTORY_PRESET_DIR))
    {
        std::ifstream in (entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::smatch match;
        const auto s = text.str();

        if (std::regex_search (s, match, nameAttribute))
            names.push_back (match[1]);
    }

    return names;
}

/** A URID map: the host side of urid:map. */
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    // Holds this object's own address as its handle, so a copied or moved UridMap would still map
    // through the original.
    LV2_URID_Map map{this, &UridMap::mapUri};

    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        // The candidate ID is computed before the insertion, so the first URI gets 1 and the
        // second 2; 0 stays free because LV2 reserves it for a failed mapping. For a URI already
        // present, emplace changes nothing and the existing ID is returned.
        const auto [it, added] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
        return it->second;
    }

    LV2_URID operator() (const char* uri) { return mapUri (this, uri); }
};

struct NodeDeleter
{
    void operator() (LilvNode* n) const { lilv_node_free (n); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

/** The bundle loaded into a lilv world of its own, the host's features, and helpers. */
class Lv2Host : public ::testing::Test
{
public:
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    UridMap urids;
    // Stays a member because options[0] stores its address, which has to remain valid while an
    // instance may read it.
    int32_t maxBlock = (int32_t) blockSize;
    // SetUp fills only the first element; the zeroed second one ends the list for the plug-in.
    // optionsFeature points at this array, so filling it later is enough.
    LV2_Options_Option options[2]{};
    LV2_Feature mapFeature{LV2_URID__map, &urids.map};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    // The null entry at the end is how the plug-in finds the end of the list; a new feature goes
    // before it and needs a larger array.
    const LV2_Feature* features[4]{&mapFeature, &optionsFeature, &boundedFeature, nullptr};

    void SetUp() override
    {
        options[0] = {LV2_OPTIONS_INSTANCE,  0,        urids (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                      urids (LV2_ATOM__Int), &maxBlock};

        auto path = std::filesystem::absolute (bundlePath()).string();
        // lilv expects a bundle URI to end in a slash, as it names a directory that the files
        // inside are resolved against.
        if (path.back() != '/')
            path += '/';

        ASSERT_TRUE (std::filesystem::is_directory (path)) << path;
        Node bundleUri (lilv_new_file_uri (world, nullptr, path.c_str()));
        lilv_world_load_bundle (world, bundleUri.get());

        Node uri (lilv_new_uri (world, pluginUri));
        // The plug-in belongs to the world and must not be freed here; it becomes invalid once
        // TearDown frees the world.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.get());
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override { lilv_world_free (world); }

    /** Each preset of the plug-in, by label, its data loaded. */
    std::map<std::string, Node> presets()
    {
        std::map<std::string, Node> found;
        Node presetClass (lilv_new_uri (world, LV2_PRESETS__Preset));
        Node label (lilv_new_uri (world, LILV_NS_RDFS "label"));
        LilvNodes* related = lilv_plugin_get_related (plugin, presetClass.get());

        LILV_FOREACH (nodes, i, related)
        {
            const auto* preset = lilv_nodes_get (related, i);
            // The bundle's manifest normally only points to a preset's own file. Loading the
            // resource brings that file's label and state into the world, so it has to come before
            // the lookups.
            lilv_world_load_resource (world, preset);
            Node name (lilv_world_get (world, preset, label.get(), nullptr));

            // The node from the iteration dies with the collection freed below, hence the
            // duplicate. If two presets share a label, the first is kept, and the map ends up
            // smaller than the number of presets.
            if (name != nullptr)
                found.emplace (lilv_node_as_string (name.get()), Node (lilv_node_duplicate (preset)));
        }

        lilv_nodes_free (related);
        return found;
    }

    /** The text of the plug-in's state property that a preset holds. */
    std::string presetStateText (const LilvNode* preset)
    {
        // Follows two links: from the preset to its state node, then from that node to the string.
        // If either is absent the result is empty.
        Node stateKey (lilv_new_uri (world, LV2_STATE__state));
        Node stateStringKey (lilv_new_uri (world, (std::string (pluginUri) + ":StateString").c_str()));
        Node state (lilv_world_get (world, preset, stateKey.get(), nullptr));

        if (state == nullptr)
            return {};

        Node text (lilv_world_get (world, state.get(), stateStringKey.get(), nullptr));
        return text != nullptr ? lilv_node_as_string (text.get()) : std::string();
    }

    /** What the instance saves as its state property now, through its state interface. */
    std::string savedStateText (LilvInstance* instance)
    {
        const auto* state = static_cast<const LV2_State_Interface*> (
            lilv_instance_get_extension_data (instance, LV2_STATE__interface));

        if (state == nullptr)
            return {};

        struct Saved
        {
            LV2_URID key;
            std::string text;
        } saved{urids ((std::string (pluginUri) + ":StateString").c_str()), {}};

        // Captures nothing, so that it converts to the plain C function pointer LV2 wants; the
        // result travels through the handle instead.
        const auto store =
            [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t)
        {
            auto& s = *static_cast<Saved*> (handle);
            // Other properties are accepted but ignored. The length stops at a terminator within
            // size, so four bytes holding "abc" and a zero give three characters, comparable with
            // the preset's text.
            if (key == s.key)
                s.text.assign (static_cast<const char*> (value),
                               strnlen (static_cast<const char*> (value), size));
            return LV2_STATE_SUCCESS;
        };

        state->save (lilv_instance_get_handle (instance), store, &saved,
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
        return saved.text;
    }

    /** Runs an instance on a 440 Hz sine at 0.25 for a second; the left output. */
    std::vector<float> render (LilvInstance* instance)
    {
        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
        Node atomClass (lilv_new_uri (world, LV2_ATOM__AtomPort));
        Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));

        // One buffer per port index, whatever the port's kind, so a port's index finds its buffer
        // directly. The plug-in keeps the addresses it is connected to, so none of these vectors
        // may be resized afterwards.
        std::vector<std::vector<float>> audio (numPorts, std::vector<float> (blockSize));
        std::vector<float> controls (numPorts, 0.0f);
        constexpr size_t atomCapacity = 16384;
        std::vector<std::unique_ptr<LV2_Atom_Sequence[]>> atoms (numPorts);
        std::vector<bool> isInputAudio (numPorts), isOutputAudio (numPorts);

        for (uint32_t p = 0; p < numPorts; ++p)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, p);
            const auto input = lilv_port_is_a (plugin, port, inputClass.get());

            if (lilv_port_is_a (plugin, port, audioClass.get()))
            {
                isInputAudio[p] = input;
                isOutputAudio[p] = ! input;
                lilv_instance_connect_port (instance, p, audio[p].data());
            }
            else if (lilv_port_is_a (plugin, port, atomClass.get()))
            {
                // Allocated as sequence headers rather than bytes to get their alignment: 16384 /
                // 16 gives 1024 elements. The contents are unset until the block loop writes the
                // header.
                atoms[p].reset (new LV2_Atom_Sequence[atomCapacity / sizeof (LV2_Atom_Sequence)]);
                lilv_instance_connect_port (instance, p, atoms[p].get());
            }
            else
            {
                LilvNode* defaultValue = nullptr;
                lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
                // A port that declares no default runs at 0.
                controls[p] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
                lilv_node_free (defaultValue);
                lilv_instance_connect_port (instance, p, &controls[p]);
            }
        }

        std::vector<float> left;
        lilv_instance_activate (instance);

        // The division is whole: 48000 / 512 gives 93 blocks, or 47616 samples, slightly under a
        // second.
        for (uint32_t block = 0; block < (uint32_t) sampleRate / blockSize; ++block)
        {
            for (uint32_t p = 0; p < numPorts; ++p)
            {
                if (isInputAudio[p])
                    for (uint32_t i = 0; i < blockSize; ++i)
                        audio[p][i] =
                            0.25f * (float) std::sin (2.0 * M_PI * 440.0 * (double) (block * blockSize + i) /
                                                      sampleRate);

                if (atoms[p] != nullptr)
                {
                    // Inputs: an empty sequence; outputs: room to write one.
                    auto& seq = *atoms[p].get();
                    const auto input =
                        lilv_port_is_a (plugin, lilv_plugin_get_port_by_index (plugin, p), inputClass.get());
                    // Written again before each run, since the plug-in overwrites an output's
                    // header with what it produced. An input's size of 8 covers the body header
                    // alone, meaning no events; an output announces 16384 - 8 = 16376 bytes of
                    // room.
                    seq.atom.type = input ? urids (LV2_ATOM__Sequence) : urids (LV2_ATOM__Chunk);
                    seq.atom.size = input ? (uint32_t) sizeof (LV2_Atom_Sequence_Body)
                                          : (uint32_t) (atomCapacity - sizeof (LV2_Atom));
                    seq.body = {0, 0};
                }
            }

            lilv_instance_run (instance, blockSize);

            for (uint32_t p = 0; p < numPorts; ++p)
            {
                if (isOutputAudio[p])
                {
                    left.insert (left.end(), audio[p].begin(), audio[p].end());
                    // Stops at the first audio output by port index, which is taken as the left
                    // channel.
                    break;
                }
            }
        }

        lilv_instance_deactivate (instance);
        return left;
    }
};
} // namespace

// The framework's one program, "Default", changes nothing, so hosts list only the factory presets.
TEST_F (Lv2Host, ListsEveryFactoryPresetAndNothingElse)
{
    const auto found = presets();
    const auto names = factoryNames();
    ASSERT_EQ (names.size(), 21u);
    // Equal counts, together with each name being found below, leave no room for an extra preset.
    EXPECT_EQ (found.size(), names.size());
    EXPECT_EQ (found.count ("Default"), 0u);

    for (const auto& name : names)
    {
        ASSERT_EQ (found.count (name), 1u) << name;
        EXPECT_FALSE (presetStateText (found.at (name).get()).empty()) << name;
    }
}

TEST_F (Lv2Host, EachPresetRestoresExactlyItsStateAndRenders)
{
    const auto found = presets();

    for (const auto& name : factoryNames())
    {
        SCOPED_TRACE (name);
        const auto* preset = found.at (name).get();
        LilvState* state = lilv_state_new_from_world (world, &urids.map, preset);
        ASSERT_NE (state, nullptr);

        LilvInstance* instance = lilv_plugin_instantiate (plugin, sampleRate, features);
        ASSERT_NE (instance, nullptr);

        const auto before = savedStateText (instance);
        // No callback for port values is given, so only the state property is restored; render
        // connects the control ports at their defaults.
        lilv_state_restore (state, instance, nullptr, nullptr, 0, features);
        const auto after = savedStateText (instance);

        // The instance saves exactly the state the preset holds: every slot restored.
        EXPECT_EQ (after, presetStateText (preset));
        // Init holds the same state as a fresh instance, so restoring it changes nothing. Any
        // other preset must move the state, or the comparison above could pass without a restore
        // having taken place.
        EXPECT_EQ (before != after, name != "Init");

        const auto out = render (instance);
        double energy = 0.0;
        bool finite = true;

        for (const auto s : out)
        {
            finite = finite && std::isfinite (s);
            energy += (double) s * s;
        }

        EXPECT_TRUE (finite);
        // Only rules out near silence: the input sine at 0.25 has an RMS of about 0.177. An empty
        // output gives NaN, which fails as well.
        EXPECT_GT (std::sqrt (energy / (double) out.size()), 0.01);

        // The first 1000 samples are left out, and the step of 997 shares no factor with the block
        // size, so the checks fall on varying places within the blocks.
        if (name == "Init")
        {
            // The defaults pass the signal through.
            for (size_t i = 1000; i < out.size(); i += 997)
                ASSERT_NEAR (out[i], 0.25f * (float) std::sin (2.0 * M_PI * 440.0 * (double) i / sampleRate),
                             1e-4f)
                    << i;
        }

        lilv_instance_free (instance);
        lilv_state_free (state);
    }
}

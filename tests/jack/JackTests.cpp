// The standalone app's audio path on JACK: a JACK server with its dummy driver (no sound hardware),
// the framework's device manager on its JACK device type playing the processor, and a JACK client
// of the test's own that feeds a sine into Kelvane's inputs and records its outputs.
#include "processor/VantorProcessor.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr double serverRate = 48000.0;
constexpr float sineHz = 441.0f;

/** A jackd of its own, under a server name no one else uses, stopped by its process id. */
class JackServer
{
public:
    JackServer()
        : name ("kelvane-test-" + std::to_string (getpid()))
    {
        // The framework's JACK client and the test's both connect to the default server.
        setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

        std::vector<std::string> args{"jackd", "--no-realtime", "-n", name, "-d", "dummy",
                                      "-r",    "48000",         "-p", "256"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        if (posix_spawnp (&pid, "jackd", nullptr, nullptr, argv.data(), environ) != 0)
            pid = 0;
    }

    ~JackServer()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            int status = 0;
            waitpid (pid, &status, 0);
        }

        unsetenv ("JACK_DEFAULT_SERVER");
    }

    bool started() const { return pid > 0; }

    /** Waits until a client can connect. */
    bool waitUntilReady() const
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            jack_status_t status{};
            if (auto* probe = jack_client_open ("kelvane-test-probe", JackNoStartServer, &status))
            {
                jack_client_close (probe);
                return true;
            }

            juce::Thread::sleep (50);
        }

        return false;
    }

private:
    std::string name;
    pid_t pid = 0;
};

/** The test's own JACK client: a sine out of two ports, whatever arrives on two others recorded. */
class FeedAndRecord
{
public:
    FeedAndRecord()
    {
        jack_status_t status{};
        client = jack_client_open ("kelvane-test-feeder", JackNoStartServer, &status);

        if (client == nullptr)
            return;

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto n = std::to_string (ch + 1);
            feeds[ch] = jack_port_register (client, ("feed_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsOutput, 0);
            captures[ch] = jack_port_register (client, ("capture_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsInput, 0);
        }

        recorded.assign ((size_t) serverRate * 4, 0.0f);
        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }

    ~FeedAndRecord()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isOpen() const { return client != nullptr; }

    bool connectTo (const juce::String& other)
    {
        auto ok = true;

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto n = juce::String (ch + 1);
            ok = ok &&
                 jack_connect (client, jack_port_name (feeds[ch]), (other + ":in_" + n).toRawUTF8()) == 0;
            ok = ok &&
                 jack_connect (client, (other + ":out_" + n).toRawUTF8(), jack_port_name (captures[ch])) == 0;
        }

        return ok;
    }

    /** Starts recording the left capture port from the next cycle, and waits until it is full. */
    std::vector<float> record (int samples)
    {
        length.store (0, std::memory_order_relaxed);
        wanted.store (std::min (samples, (int) recorded.size()), std::memory_order_release);

        for (int waited = 0; length.load (std::memory_order_acquire) < wanted.load() && waited < 5000;
             waited += 10)
            juce::Thread::sleep (10);

        wanted.store (0, std::memory_order_release);
        return {recorded.begin(), recorded.begin() + length.load (std::memory_order_acquire)};
    }

private:
    static int process (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<FeedAndRecord*> (arg);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* out = static_cast<float*> (jack_port_get_buffer (self.feeds[ch], frames));
            for (jack_nframes_t i = 0; i < frames; ++i)
                out[i] = std::sin (juce::MathConstants<float>::twoPi * sineHz *
                                   (float) ((self.phase + i) % 48000) / (float) serverRate);
        }

        self.phase = (self.phase + frames) % 48000;

        const auto* in = static_cast<const float*> (jack_port_get_buffer (self.captures[0], frames));
        const auto target = self.wanted.load (std::memory_order_acquire);
        auto have = self.length.load (std::memory_order_relaxed);

        for (jack_nframes_t i = 0; i < frames && have < target; ++i)
            self.recorded[(size_t) have++] = in[i];

        self.length.store (have, std::memory_order_release);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* feeds[2]{};
    jack_port_t* captures[2]{};
    jack_nframes_t phase = 0;
    std::vector<float> recorded;
    std::atomic<int> wanted{0}, length{0};
};

float rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (const auto v : x)
        sum += (double) v * v;
    return x.empty() ? 0.0f : (float) std::sqrt (sum / (double) x.size());
}

size_t distinctLevels (const std::vector<float>& x)
{
    return std::set<float> (x.begin(), x.end()).size();
}
} // namespace

TEST (Jack, TheAppPlaysTheProcessorThroughAJackServer)
{
    JackServer server;
    ASSERT_TRUE (server.started()) << "jackd did not start";
    ASSERT_TRUE (server.waitUntilReady()) << "jackd did not accept clients";

    juce::AudioDeviceManager devices;
    auto typeNames = juce::StringArray();
    for (auto* type : devices.getAvailableDeviceTypes())
        typeNames.add (type->getTypeName());
    ASSERT_TRUE (typeNames.contains ("JACK")) << typeNames.joinIntoString (", ").toStdString();
    EXPECT_EQ (typeNames[0], "ALSA"); // where no JACK server runs, the app keeps starting on ALSA

    devices.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_TRUE (devices.initialise (2, 2, nullptr, false).isEmpty());
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "JACK");
    EXPECT_EQ (device->getCurrentSampleRate(), serverRate);

    VantorProcessor processor;
    juce::AudioProcessorPlayer player;
    player.setProcessor (&processor);
    devices.addAudioCallback (&player);

    FeedAndRecord feeder;
    ASSERT_TRUE (feeder.isOpen());
    ASSERT_TRUE (feeder.connectTo ("Kelvane"));

    // At its defaults the chain passes the sine as it is: every level of a full-scale sine.
    feeder.record (4800); // lets the connections settle
    const auto clean = feeder.record (9600);
    ASSERT_EQ (clean.size(), 9600u);
    EXPECT_NEAR (rms (clean), std::sqrt (0.5f), 0.01f);
    EXPECT_GT (distinctLevels (clean), 100u);

    // At full crush the same sine takes a handful of levels.
    processor.setParameterById ("crush", 1.0f);
    feeder.record (4800);
    const auto crushed = feeder.record (9600);
    ASSERT_EQ (crushed.size(), 9600u);
    EXPECT_GT (rms (crushed), 0.5f);
    EXPECT_LE (distinctLevels (crushed), 7u);

    devices.removeAudioCallback (&player);
    player.setProcessor (nullptr);
    devices.closeAudioDevice();
}

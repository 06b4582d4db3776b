// kelvane_jack_noise CLIENT: a JACK client that plays white noise (at a quarter of full scale) into
// CLIENT:in_1 and CLIENT:in_2, connecting as soon as those ports appear, until it is stopped. The
// window benchmark feeds the app with it.
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <string>
#include <thread>

namespace
{
std::atomic<bool> running{true};
jack_port_t* ports[2]{};
std::uint32_t seed = 1;

int process (jack_nframes_t frames, void*)
{
    for (auto* port : ports)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (port, frames));

        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
            out[i] = 0.25f * ((float) seed / 4294967296.0f * 2.0f - 1.0f);
        }
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kelvane_jack_noise CLIENT\n";
        return 2;
    }

    std::signal (SIGTERM, [] (int) { running = false; });
    std::signal (SIGINT, [] (int) { running = false; });

    jack_status_t status{};
    auto* client = jack_client_open ("kelvane-noise", JackNoStartServer, &status);

    if (client == nullptr)
    {
        std::cerr << "kelvane_jack_noise: no JACK server\n";
        return 1;
    }

    ports[0] = jack_port_register (client, "noise_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    ports[1] = jack_port_register (client, "noise_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback (client, process, nullptr);
    jack_activate (client);

    const std::string target (argv[1]);
    bool connected = false;

    while (running)
    {
        if (! connected)
            connected = jack_connect (client, jack_port_name (ports[0]), (target + ":in_1").c_str()) == 0 &&
                        jack_connect (client, jack_port_name (ports[1]), (target + ":in_2").c_str()) == 0;

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    jack_deactivate (client);
    jack_client_close (client);
    return connected ? 0 : 1;
}

/*
 * Runs the kelvane-render program as a child process on ten minutes of stereo noise and reports
 * the child's peak resident memory. The input is written to a temporary folder on first use and
 * kept there for later runs, while the rendered output is deleted at the end.
 */
#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

/** Peak memory of kelvane-render on a 10-minute stereo file, measured on the child process. */
static void rendererPeakMemory (benchmark::State& state)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kelvane-bench");
    folder.createDirectory();
    const auto input = folder.getChildFile ("ten-minutes.wav");
    const auto output = folder.getChildFile ("rendered.wav");
    constexpr double rate = 48000.0;
    constexpr int seconds = 600;

    if (! input.existsAsFile())
    {
        juce::WavAudioFormat wav;
        auto stream = input.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, 2, 16, {}, 0));
        // The writer owns the stream from here on, so the pointer lets go of it to avoid a second
        // delete.
        stream.release();
        juce::AudioBuffer<float> block (2, 48000);
        juce::Random random (3);
        for (int s = 0; s < seconds; ++s)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 48000; ++i)
                    block.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
            writer->writeFromAudioSampleBuffer (block, 0, 48000);
        }
    }

    long peakKilobytes = 0;

    for (auto _ : state)
    {
        // Held in named, non-const strings because argv takes pointers to mutable characters,
        // which must stay valid through the spawn.
        std::string program = KELVANE_RENDER, in = input.getFullPathName().toStdString(),
                    out = output.getFullPathName().toStdString();
        std::string mix = "--set", value = "gmix=0.5";
        char* argv[] = {program.data(), in.data(), out.data(), mix.data(), value.data(), nullptr};
        pid_t pid = 0;

        if (posix_spawn (&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        {
            state.SkipWithError ("cannot start kelvane-render");
            break;
        }

        int status = 0;
        rusage usage{};
        // wait4 reports the usage of this one child, so neither the benchmark's own memory nor
        // another child's enters the peak.
        wait4 (pid, &status, 0, &usage);
        peakKilobytes = std::max (peakKilobytes, usage.ru_maxrss);
    }

    // Linux gives ru_maxrss in kilobytes, so one division by 1024 yields MiB.
    state.counters["peak_MiB"] = (double) peakKilobytes / 1024.0;
    output.deleteFile();
}

BENCHMARK (rendererPeakMemory)->Name ("RendererPeakMemory")->Iterations (1)->Unit (benchmark::kSecond);

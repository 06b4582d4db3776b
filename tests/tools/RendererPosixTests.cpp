// The renderer's outputs and limits that only POSIX systems have: links, named pipes, device nodes,
// file-size and address-space limits set by a shell. (Windows builds leave this file out.)
#include "Sanitizers.h"
#include "tools/RendererFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

// A full disk or a file-size limit: every failed write counts, the final flush and the header
// rewrite included, and a failed render leaves no output file and no temporary file behind.
TEST_F (RendererTest, FailedWritesExitNonZeroAndLeaveNothing)
{
    const auto out = folder.getChildFile ("limited.wav");

    const auto longInput = input;
    const auto shortInput = writeWav ("short.wav", 1, 3000, 44100.0, [] (int, int i) { return 0.01f * (float) (i % 50); });

    struct Case
    {
        const char* limitKiB;
        juce::StringArray args;
    };

    // Small enough that the whole file fits in a write buffer; and large enough to fail mid-data.
    const Case cases[] = { { "4", { shortInput.getFullPathName(), out.getFullPathName(), "--bits", "16" } },
                           { "64", { longInput.getFullPathName(), out.getFullPathName() } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.limitKiB);
        const auto [code, printed] = runToolUnderShell (juce::String ("ulimit -f ") + c.limitKiB + "; trap '' XFSZ", c.args);
        EXPECT_NE (code, 0);
        EXPECT_TRUE (printed.contains ("Writing failed: " + out.getFullPathName())) << printed;
        EXPECT_FALSE (out.exists());
    }

    // The same renders succeed without the limit.
    EXPECT_EQ (runTool ({ shortInput.getFullPathName(), out.getFullPathName(), "--bits", "16" }).first, 0);
    EXPECT_TRUE (out.existsAsFile());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3);
}

// What the output path names decides how it is written: a link is followed (the link stays a
// link), a named pipe or a device is written in place (it stays what it is). Each receives the bytes
// a plain file would; a link to the input is refused.
TEST_F (RendererTest, OutputsThatAreNotPlainFiles)
{
    const auto plain = folder.getChildFile ("plain.wav");
    ASSERT_EQ (renderTo (plain).first, 0);
    juce::MemoryBlock expected;
    ASSERT_TRUE (plain.loadFileAsData (expected));

    const auto bytesOf = [] (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    };

    // A link to an existing file, and a link to a file not made yet.
    for (const auto targetExists : { true, false })
    {
        const auto target = folder.getChildFile (targetExists ? "target.wav" : "later.wav");
        const auto link = folder.getChildFile (targetExists ? "link.wav" : "dangling.wav");

        if (targetExists)
            target.replaceWithText ("old");

        ASSERT_TRUE (target.createSymbolicLink (link, true));
        EXPECT_EQ (renderTo (link).first, 0);
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (bytesOf (target), expected);
    }

    // A named pipe, read by another thread as the tool writes it.
    const auto fifo = folder.getChildFile ("pipe");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    juce::MemoryBlock piped;
    std::thread reader ([&]
                        {
                            const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY);
                            char chunk[65536];
                            for (ssize_t n; (n = ::read (fd, chunk, sizeof (chunk))) > 0;)
                                piped.append (chunk, (size_t) n);
                            ::close (fd);
                        });
    const auto [pipeCode, pipePrinted] = renderTo (fifo);

    if (const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
        ::close (fd); // lets the reader go if the tool never opened the pipe

    reader.join();
    EXPECT_EQ (pipeCode, 0) << pipePrinted;
    EXPECT_EQ (piped, expected);
    struct stat info {};
    ASSERT_EQ (::stat (fifo.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));

    // A device node made here, the same device as the system's null device (root only).
    const auto device = folder.getChildFile ("null");

    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0)
    {
        EXPECT_EQ (renderTo (device).first, 0);
        ASSERT_EQ (::stat (device.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISCHR (info.st_mode));
        EXPECT_EQ (info.st_rdev, makedev (1, 3));
    }

    // A link to the input.
    const auto toInput = folder.getChildFile ("to-input.wav");
    ASSERT_TRUE (input.createSymbolicLink (toInput, true));
    const auto [inputCode, inputPrinted] = renderTo (toInput);
    EXPECT_NE (inputCode, 0);
    EXPECT_TRUE (inputPrinted.contains ("would overwrite the input")) << inputPrinted;
}


// --sample with a file too large for the memory the tool may use: refused with the loader's
// message, and nothing is written (not under the sanitizers, which reserve address space).
TEST_F (RendererTest, SampleTooLargeForMemoryIsRefused)
{
    if (KELVANE_UNDER_SANITIZER)
        GTEST_SKIP() << "address-space limits and the sanitizers do not mix";

    // A WAV file of 2 × 120 M float frames (960 MB), all but 16 frames of it a hole.
    juce::MemoryOutputStream header;
    header.write ("RIFF", 4);
    header.writeInt (36 + 960'000'000);
    header.write ("WAVEfmt ", 8);
    header.writeInt (16);
    header.writeShort (3);
    header.writeShort (2);
    header.writeInt (44100);
    header.writeInt (44100 * 8);
    header.writeShort (8);
    header.writeShort (32);
    header.write ("data", 4);
    header.writeInt (960'000'000);
    for (int i = 0; i < 32; ++i)
        header.writeFloat (0.5f);
    const auto big = folder.getChildFile ("big.wav");
    big.replaceWithData (header.getData(), header.getDataSize());
    ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), 44 + 960'000'000), 0); // a hole: no disk used

    const auto out = folder.getChildFile ("out.wav");
    const auto [code, printed] = runToolUnderShell ("ulimit -v 700000", { input.getFullPathName(), out.getFullPathName(), "--sample", big.getFullPathName() });
    EXPECT_NE (code, 0);
    EXPECT_TRUE (printed.contains ("Not enough memory to load: big.wav")) << printed;
    EXPECT_FALSE (out.exists());
}

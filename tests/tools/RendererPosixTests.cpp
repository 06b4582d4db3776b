// The renderer's outputs and limits that only POSIX systems have: links, named pipes, device nodes,
// file-size and address-space limits set by a shell. (Windows builds leave this file out.)
#include "Sanitizers.h"
#include "presets/PresetLibrary.h"
#include "tools/RendererFixture.h"

#include <cstdlib>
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
    const auto shortInput =
        writeWav ("short.wav", 1, 3000, 44100.0, [] (int, int i) { return 0.01f * (float) (i % 50); });

    struct Case
    {
        const char* limitKiB;
        juce::StringArray args;
    };

    // Small enough that the whole file fits in a write buffer; and large enough to fail mid-data.
    const Case cases[] = {{"4", {shortInput.getFullPathName(), out.getFullPathName(), "--bits", "16"}},
                          {"64", {longInput.getFullPathName(), out.getFullPathName()}}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.limitKiB);
        const auto [code, printed] =
            runToolUnderShell (juce::String ("ulimit -f ") + c.limitKiB + "; trap '' XFSZ", c.args);
        EXPECT_NE (code, 0);
        EXPECT_TRUE (printed.contains ("Writing failed: " + out.getFullPathName())) << printed;
        EXPECT_FALSE (out.exists());
    }

    // The same renders succeed without the limit.
    EXPECT_EQ (runTool ({shortInput.getFullPathName(), out.getFullPathName(), "--bits", "16"}).first, 0);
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
    for (const auto targetExists : {true, false})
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
    std::thread reader (
        [&]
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
    struct stat info
    {
    };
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
    const auto [code, printed] =
        runToolUnderShell ("ulimit -v 700000", {input.getFullPathName(), out.getFullPathName(), "--sample",
                                                big.getFullPathName()});
    EXPECT_NE (code, 0);
    EXPECT_TRUE (printed.contains ("Not enough memory to load: big.wav")) << printed;
    EXPECT_FALSE (out.exists());
}

// Inputs that are devices, named pipes or links to them: refused at once with what they are. The
// tool runs under a memory limit and a timeout, so that one that reads /dev/zero until memory
// runs out, or waits on a pipe for ever, fails the test instead of stopping it.
TEST_F (RendererTest, DevicesAndNamedPipesAreNotReadAsFiles)
{
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zeroLink = folder.getChildFile ("zero.kelvanepreset");
    ASSERT_EQ (::symlink ("/dev/zero", zeroLink.getFullPathName().toRawUTF8()), 0);
    const auto out = folder.getChildFile ("never.wav");
    const auto in = input.getFullPathName();
    const auto p = pipe.getFullPathName();

    const std::pair<juce::StringArray, juce::String> cases[] = {
        {{in, out.getFullPathName(), "--preset", "/dev/zero"}, "Cannot read zero: it is a device"},
        {{in, out.getFullPathName(), "--preset", zeroLink.getFullPathName()},
         "Cannot read zero.kelvanepreset: it is a device"},
        {{in, out.getFullPathName(), "--state", "/dev/zero"}, "Cannot read /dev/zero: it is a device"},
        {{in, out.getFullPathName(), "--state", "/dev/urandom"}, "Cannot read /dev/urandom: it is a device"},
        {{in, out.getFullPathName(), "--preset", p}, "Cannot read pipe: it is a named pipe"},
        {{in, out.getFullPathName(), "--state", p}, "Cannot read " + p + ": it is a named pipe"},
        {{in, out.getFullPathName(), "--midi", p}, "Cannot read " + p + ": it is a named pipe"},
        {{in, out.getFullPathName(), "--sample", p}, "Cannot read " + p + ": it is a named pipe"},
        {{p, out.getFullPathName()}, "Cannot read " + p + ": it is a named pipe"},
        {{"/dev/zero", out.getFullPathName()}, "Cannot read /dev/zero: it is a device"},
    };

    for (const auto& [args, message] : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        juce::ChildProcess tool;
        // (The sanitizers reserve address space of their own: there the timeout alone.)
        const juce::String limit = KELVANE_UNDER_SANITIZER ? "" : "ulimit -v 2000000; ";
        juce::StringArray command{"/bin/sh", "-c", limit + "exec timeout -s KILL 20 \"$@\"", "sh",
                                  KELVANE_RENDER};
        command.addArray (args);
        ASSERT_TRUE (tool.start (command));
        const auto printed = tool.readAllProcessOutput();
        tool.waitForProcessToFinish (60000);
        const auto code = (int) tool.getExitCode();
        EXPECT_EQ (code, 1) << printed;
        EXPECT_TRUE (printed.contains ("kelvane-render: " + message)) << printed;
        EXPECT_FALSE (out.exists());
    }
}

// A file that is there but cannot be read: the system's reason, not "Unsupported format" or
// "File not found".
TEST_F (RendererTest, UnreadableFilesSayWhy)
{
    const auto loop = folder.getChildFile ("loop.wav");
    ASSERT_EQ (::symlink ("loop.wav", loop.getFullPathName().toRawUTF8()), 0);
    const auto out = folder.getChildFile ("never.wav");

    std::vector<std::pair<juce::StringArray, juce::String>> cases = {
        {{loop.getFullPathName(), out.getFullPathName()},
         "Cannot read " + loop.getFullPathName() + ": too many levels of symbolic links"},
        {{input.getFullPathName(), out.getFullPathName(), "--sample", loop.getFullPathName()},
         "Cannot read " + loop.getFullPathName() + ": too many levels of symbolic links"},
        {{input.getFullPathName(), out.getFullPathName(), "--state", loop.getFullPathName()},
         "Cannot read " + loop.getFullPathName() + ": too many levels of symbolic links"},
    };

    // Root reads every file whatever its mode.
    if (geteuid() != 0)
    {
        const auto locked = writeWav ("locked.wav", 1, 100, 44100.0, [] (int, int) { return 0.0f; });
        ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
        cases.push_back ({{locked.getFullPathName(), out.getFullPathName()},
                          "Cannot read " + locked.getFullPathName() + ": permission denied"});
        cases.push_back (
            {{input.getFullPathName(), out.getFullPathName(), "--midi", locked.getFullPathName()},
             "Cannot read " + locked.getFullPathName() + ": permission denied"});
    }

    for (const auto& [args, message] : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        EXPECT_EQ (renderFile (options (args)), message);
        EXPECT_FALSE (out.exists());
    }
}

// A render stopped by a signal (Ctrl-C, kill, a closed terminal, a reader that went away) leaves
// no temporary file beside the output or in the temporary folder, and still ends by that signal.
TEST_F (RendererTest, InterruptedRendersLeaveNoTemporaryFile)
{
    const auto out = folder.getChildFile ("out.wav");
    const auto temporary = folder.getChildFile ("tmp");
    ASSERT_TRUE (temporary.createDirectory());
    const auto render = "'" + juce::String (KELVANE_RENDER) + "' '" + input.getFullPathName() + "' ";

    for (const auto& [signal, status] :
         {std::pair{"INT", "130"}, std::pair{"TERM", "143"}, std::pair{"HUP", "129"}})
    {
        SCOPED_TRACE (signal);
        // An hour of tail renders for seconds: the signal comes while the temporary file grows.
        const auto script = render + "'" + out.getFullPathName() +
                            "' --tail 3600 & pid=$!; "
                            "until ls '" +
                            folder.getFullPathName() +
                            "' | grep -q _temp; do sleep 0.02; done; "
                            "kill -s " +
                            signal + " $pid; wait $pid; echo \"status $?\"";
        juce::ChildProcess shell;
        ASSERT_TRUE (shell.start (juce::StringArray{"/bin/bash", "-c", "set +o pipefail; " + script}));
        const auto printed = shell.readAllProcessOutput();
        shell.waitForProcessToFinish (60000);
        EXPECT_TRUE (printed.contains (juce::String ("status ") + status))
            << printed; // 128 + the signal's number
        EXPECT_FALSE (out.exists());
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "only the input is left";
    }

    // Standard output read by a program that stops early: the copy in $TMPDIR goes too.
    juce::ChildProcess shell;
    ASSERT_TRUE (shell.start (
        juce::StringArray{"/bin/bash", "-c",
                          "TMPDIR='" + temporary.getFullPathName() + "' " + render +
                              "- --tail 60 | head -c 1000 >/dev/null; echo \"status ${PIPESTATUS[0]}\""}));
    const auto printed = shell.readAllProcessOutput();
    shell.waitForProcessToFinish (60000);
    EXPECT_TRUE (printed.contains ("status 141")) << printed;
    EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFiles), 0);
}

// A real full disk (a small tmpfs, which only root may mount; others skip): --save-state and a
// preset save report the failure, and the files they were to replace stay whole.
TEST_F (RendererTest, AFullFileSystemLeavesTheOldStateAndPresetWhole)
{
    const auto disk = folder.getChildFile ("full");
    ASSERT_TRUE (disk.createDirectory());

    if (geteuid() != 0 ||
        std::system (
            ("mount -t tmpfs -o size=64k tmpfs '" + disk.getFullPathName() + "' 2>/dev/null").toRawUTF8()) !=
            0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";

    const auto state = disk.getChildFile ("kelvane.state");
    const auto out = folder.getChildFile ("out.wav");
    const auto save = [&] (const char* gain)
    {
        return renderFile (options ({input.getFullPathName(), out.getFullPathName(), "--set", gain,
                                     "--save-state", state.getFullPathName()}));
    };
    EXPECT_EQ (save ("gain=3"), "");
    PresetLibrary library (disk.getChildFile ("Presets"));
    auto preset = PresetLibrary::factoryPresets()[2];
    preset.name = "Mine";
    EXPECT_EQ (library.save (preset, false), PresetLibrary::SaveResult::saved);

    juce::MemoryBlock stateBefore;
    EXPECT_TRUE (state.loadFileAsData (stateBefore));
    const auto presetBefore = library.userFileFor ("Mine").loadFileAsString();

    // Fill what is left.
    {
        juce::FileOutputStream filler (disk.getChildFile ("filler"));
        const std::vector<char> zeros (4096);
        while (filler.write (zeros.data(), zeros.size()) && filler.getPosition() < (1 << 20))
            filler.flush();
    }

    EXPECT_TRUE (save ("gain=-3").startsWith ("Cannot write " + state.getFullPathName()));
    preset.slots[Slot::amount] = 0.9f;
    EXPECT_EQ (library.save (preset, true), PresetLibrary::SaveResult::failed);

    juce::MemoryBlock stateAfter;
    EXPECT_TRUE (state.loadFileAsData (stateAfter));
    EXPECT_EQ (stateAfter, stateBefore);
    EXPECT_EQ (library.userFileFor ("Mine").loadFileAsString(), presetBefore);
    EXPECT_EQ (disk.getNumberOfChildFiles (juce::File::findFiles), 2) << "the state and the filler only";
    EXPECT_EQ (library.getUserFolder().getNumberOfChildFiles (juce::File::findFiles), 1);

    EXPECT_EQ (std::system (("umount '" + disk.getFullPathName() + "'").toRawUTF8()), 0);
}

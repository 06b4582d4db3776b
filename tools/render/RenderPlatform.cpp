#include "render/RenderPlatform.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <sys/stat.h>
#include <vector>

#if JUCE_WINDOWS
#include <windows.h> // before shellapi.h, which needs its definitions

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace renderPlatform
{
namespace
{
#if JUCE_WINDOWS
    int openForWriting (const juce::File& f)
    {
        return _wopen (f.getFullPathName().toWideCharPointer(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    }

    long writeSome (int fd, const char* data, size_t n)
    {
        return _write (fd, data, (unsigned) std::min<size_t> (n, INT_MAX));
    }

    int closeDescriptor (int fd)
    {
        return _close (fd);
    }

    int standardOutput()
    {
        _setmode (_fileno (stdout), _O_BINARY);
        return _fileno (stdout);
    }

    /** Collects a stream's UTF-8 bytes and hands each whole character to a console as UTF-16: a
        console shows the bytes of WriteFile in its code page (437: "MÃºsica"), the wide text of
        WriteConsoleW as it is. A character cut at the end of a write waits for its last bytes. */
    class ConsoleBuffer final : public std::streambuf
    {
    public:
        explicit ConsoleBuffer (HANDLE consoleToUse)
            : console (consoleToUse)
        {
            setp (bytes.data(), bytes.data() + bytes.size());
        }

    protected:
        int_type overflow (int_type c) override
        {
            if (! writeWholeCharacters())
                return traits_type::eof();

            if (! traits_type::eq_int_type (c, traits_type::eof()))
            {
                *pptr() = traits_type::to_char_type (c);
                pbump (1);
            }

            return traits_type::not_eof (c);
        }

        int sync() override { return writeWholeCharacters() ? 0 : -1; }

    private:
        /** How many of the first n bytes end on a whole UTF-8 character (invalid bytes count as
            whole: the conversion shows them as U+FFFD). */
        static size_t wholeLength (const char* text, size_t n)
        {
            for (size_t back = 1; back <= std::min<size_t> (n, 4); ++back)
            {
                const auto byte = (unsigned char) text[n - back];

                if ((byte & 0xc0) == 0x80)
                    continue; // a continuation byte: its lead byte is further back

                const size_t length = byte < 0x80             ? 1
                                      : (byte & 0xe0) == 0xc0 ? 2
                                      : (byte & 0xf0) == 0xe0 ? 3
                                      : (byte & 0xf8) == 0xf0 ? 4
                                                              : 1;
                return length > back ? n - back : n;
            }

            return n;
        }

        bool writeWholeCharacters()
        {
            const auto n = (size_t) (pptr() - pbase());
            const auto whole = wholeLength (pbase(), n);
            auto ok = true;

            if (whole > 0)
            {
                const auto units = MultiByteToWideChar (CP_UTF8, 0, pbase(), (int) whole, nullptr, 0);
                std::vector<wchar_t> wide ((size_t) std::max (units, 0));
                MultiByteToWideChar (CP_UTF8, 0, pbase(), (int) whole, wide.data(), units);

                for (size_t done = 0; ok && done < wide.size();)
                {
                    DWORD written = 0;
                    ok = WriteConsoleW (console, wide.data() + done, (DWORD) (wide.size() - done), &written,
                                        nullptr) != 0 &&
                         written > 0;
                    done += written;
                }
            }

            // The cut character's first bytes move to the front.
            std::memmove (bytes.data(), pbase() + whole, n - whole);
            setp (bytes.data(), bytes.data() + bytes.size());
            pbump ((int) (n - whole));
            return ok;
        }

        HANDLE console;
        std::array<char, 1024> bytes{};
    };

    /** A stream writing to a console through a ConsoleBuffer for the rest of the program; gives the
        stream its own buffer back at exit, before the C++ library flushes its streams. */
    struct ConsoleStream
    {
        ConsoleStream (std::ostream& streamToUse, HANDLE console)
            : stream (streamToUse)
            , buffer (console)
        {
            stream.flush();
            previous = stream.rdbuf (&buffer);
        }

        ~ConsoleStream()
        {
            stream.flush();
            stream.rdbuf (previous);
        }

        std::ostream& stream;
        ConsoleBuffer buffer;
        std::streambuf* previous = nullptr;
    };

    /** The handle when it is a console, else nullptr (a file, a pipe, nothing). */
    HANDLE consoleOf (DWORD which)
    {
        const auto handle = GetStdHandle (which);
        DWORD mode = 0;
        return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode (handle, &mode) != 0
                   ? handle
                   : nullptr;
    }

    /** The volume and the file index: one file has one pair, whatever path reaches it. */
    bool fileIdentity (const juce::File& f, BY_HANDLE_FILE_INFORMATION& info)
    {
        const auto handle = CreateFileW (f.getFullPathName().toWideCharPointer(), 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);

        if (handle == INVALID_HANDLE_VALUE)
            return false;

        const auto ok = GetFileInformationByHandle (handle, &info) != 0;
        CloseHandle (handle);
        return ok;
    }
#else
    int openForWriting (const juce::File& f)
    {
        return ::open (f.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
    }

    long writeSome (int fd, const char* data, size_t n)
    {
        return (long) ::write (fd, data, n);
    }

    int closeDescriptor (int fd)
    {
        return ::close (fd);
    }

    int standardOutput()
    {
        return STDOUT_FILENO;
    }
#endif

    /** Copies a finished file to a descriptor, whole. */
    bool copyToDescriptor (const juce::File& source, int fd)
    {
        juce::FileInputStream in (source);

        if (! in.openedOk())
            return false;

        std::array<char, 65536> chunk{};

        for (;;)
        {
            const auto got = in.read (chunk.data(), (int) chunk.size());

            if (got < 0)
                return false;

            if (got == 0)
                return true;

            for (long done = 0; done < got;)
            {
                const auto n = writeSome (fd, chunk.data() + done, (size_t) (got - done));

                if (n < 0 && errno == EINTR)
                    continue;

                if (n <= 0)
                    return false;

                done += n;
            }
        }
    }
} // namespace

Node nodeAt (const juce::File& path)
{
#if JUCE_WINDOWS
    struct _stat64 info
    {
    };
    const auto found = _wstat64 (path.getFullPathName().toWideCharPointer(), &info) == 0;
    const auto regular = (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info
    {
    };
    const auto found = ::stat (path.getFullPathName().toRawUTF8(), &info) == 0;
    const auto regular = S_ISREG (info.st_mode);
#endif

    if (! found)
        return Node::missing;

    return regular ? Node::regularFile : Node::other;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
#if JUCE_WINDOWS
    // The C library's st_ino is always 0 here: ask the file system instead.
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return fileIdentity (a, x) && fileIdentity (b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
#else
    struct stat x
    {
    }, y{};
    return ::stat (a.getFullPathName().toRawUTF8(), &x) == 0 &&
           ::stat (b.getFullPathName().toRawUTF8(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
#endif
}

Copy copyIntoNode (const juce::File& source, const juce::File& node)
{
    const auto fd = openForWriting (node);

    if (fd < 0)
        return Copy::cannotOpen;

    const auto copied = copyToDescriptor (source, fd);
    // Closed whether or not the copy worked, and its result counts, because a write error may
    // first show up at close.
    const auto closed = closeDescriptor (fd) == 0;
    return copied && closed ? Copy::done : Copy::failed;
}

bool copyToStandardOutput (const juce::File& source)
{
    return copyToDescriptor (source, standardOutput());
}

bool standardErrorIsTerminal()
{
#if JUCE_WINDOWS
    return _isatty (_fileno (stderr)) != 0;
#else
    return isatty (STDERR_FILENO) != 0;
#endif
}

void writeUnicodeToConsoles()
{
#if JUCE_WINDOWS
    if (auto* console = consoleOf (STD_OUTPUT_HANDLE))
    {
        static ConsoleStream out (std::cout, console);
    }

    if (auto* console = consoleOf (STD_ERROR_HANDLE))
    {
        static ConsoleStream err (std::cerr, console);
    }
#endif
}

std::vector<std::string> commandLineArguments (int argc, char** argv)
{
    std::vector<std::string> args;

#if JUCE_WINDOWS
    juce::ignoreUnused (argc, argv);
    int count = 0;

    // On failure the list stays empty. The strings share one block with the array, so they are
    // copied before the single LocalFree.
    if (auto* wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            args.push_back (juce::String (wide[i]).toStdString());

        LocalFree (wide);
    }
#else
    for (int i = 1; i < argc; ++i)
        args.emplace_back (argv[i]);
#endif

    return args;
}
} // namespace renderPlatform

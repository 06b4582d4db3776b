#include "FileAccess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#if JUCE_WINDOWS
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fileAccess
{
namespace
{
#if JUCE_WINDOWS
    using FileStatus = struct _stat64;

    bool statusOf (const juce::File& f, FileStatus& status)
    {
        return _wstat64 (f.getFullPathName().toWideCharPointer(), &status) == 0;
    }

    int openForReading (const juce::File& f)
    {
        return _wopen (f.getFullPathName().toWideCharPointer(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    }

    bool statusOf (int fd, FileStatus& status)
    {
        return _fstat64 (fd, &status) == 0;
    }
    long readSome (int fd, char* into, size_t n)
    {
        return (long) _read (fd, into, (unsigned) std::min<size_t> (n, 1 << 30));
    }
    void closeFile (int fd)
    {
        _close (fd);
    }

    bool isRegular (const FileStatus& s)
    {
        return (s.st_mode & _S_IFMT) == _S_IFREG;
    }
    bool isFolder (const FileStatus& s)
    {
        return (s.st_mode & _S_IFMT) == _S_IFDIR;
    }
    bool isPipe (const FileStatus& s)
    {
        return (s.st_mode & _S_IFMT) == _S_IFIFO;
    }
    bool isDevice (const FileStatus& s)
    {
        return (s.st_mode & _S_IFMT) == _S_IFCHR;
    }
#else
    using FileStatus = struct stat;

    bool statusOf (const juce::File& f, FileStatus& status)
    {
        return ::stat (f.getFullPathName().toRawUTF8(), &status) == 0;
    }

    // Without blocking: a named pipe that got past the checks opens at once instead of waiting for a
    // writer. Reads block again (O_NONBLOCK is cleared) once the file is known to be a regular one.
    int openForReading (const juce::File& f)
    {
        return ::open (f.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }

    bool statusOf (int fd, FileStatus& status)
    {
        return ::fstat (fd, &status) == 0;
    }
    long readSome (int fd, char* into, size_t n)
    {
        return (long) ::read (fd, into, n);
    }
    void closeFile (int fd)
    {
        ::close (fd);
    }

    bool isRegular (const FileStatus& s)
    {
        return S_ISREG (s.st_mode);
    }
    bool isFolder (const FileStatus& s)
    {
        return S_ISDIR (s.st_mode);
    }
    bool isPipe (const FileStatus& s)
    {
        return S_ISFIFO (s.st_mode) || S_ISSOCK (s.st_mode);
    }
    bool isDevice (const FileStatus& s)
    {
        return S_ISCHR (s.st_mode) || S_ISBLK (s.st_mode);
    }
#endif

    /** A system's message as the end of a sentence: "Permission denied" as "permission denied". */
    juce::String asEndOfSentence (const juce::String& message)
    {
        const auto text = message.trim();
        return text.substring (0, 1).toLowerCase() + text.substring (1);
    }

    /** The C library's text for an error, as the end of a sentence. */
    juce::String reasonFor (int error)
    {
        return asEndOfSentence (std::strerror (error));
    }

    juce::String problemWith (const FileStatus& status, const juce::String& shownAs)
    {
        if (isRegular (status))
            return {};

        const auto what = isFolder (status)   ? "a folder"
                          : isPipe (status)   ? "a named pipe"
                          : isDevice (status) ? "a device"
                                              : "not a regular file";
        return "Cannot read " + shownAs + ": it is " + what;
    }

    juce::String openProblem (int error, const juce::String& shownAs)
    {
        if (error == ENOENT || error == ENOTDIR)
            return "File not found: " + shownAs;

        return "Cannot read " + shownAs + ": " + reasonFor (error);
    }

    /** Opens a regular file for reading, or says why not; the descriptor is -1 then. */
    std::pair<int, juce::String> openRegularFile (const juce::File& file, const juce::String& shownAs,
                                                  FileStatus& status)
    {
        if (file.getFullPathName().isEmpty())
            return {-1, "File not found: " + shownAs};

        // Checked before the open, so that no device is opened, then again on what was opened, in
        // case the path changed in between.
        if (! statusOf (file, status))
            return {-1, openProblem (errno, shownAs)};

        if (auto problem = problemWith (status, shownAs); problem.isNotEmpty())
            return {-1, problem};

        const auto fd = openForReading (file);

        if (fd < 0)
            return {-1, openProblem (errno, shownAs)};

        if (! statusOf (fd, status) || ! isRegular (status))
        {
            closeFile (fd);
            return {-1, "Cannot read " + shownAs + ": it is not a regular file"};
        }

#if ! JUCE_WINDOWS
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
#endif

        return {fd, {}};
    }

    juce::String tooLarge (const juce::String& shownAs, const Format& format)
    {
        const auto size = format.largestSize;
        const auto limit = size % (1 << 20) == 0 ? juce::String (size >> 20) + " MB"
                           : size % 1024 == 0    ? juce::String (size >> 10) + " KB"
                                                 : juce::String (size) + " bytes";
        return shownAs + " is too large for " + format.description + " (more than " + limit + ")";
    }
} // namespace

juce::String readProblem (const juce::File& file, const juce::String& shownAs)
{
    FileStatus status{};
    const auto [fd, problem] = openRegularFile (file, shownAs, status);

    if (fd >= 0)
        closeFile (fd);

    return problem;
}

std::pair<std::optional<juce::MemoryBlock>, juce::String>
readRegularFile (const juce::File& file, const juce::String& shownAs, const Format& format)
{
    FileStatus status{};
    const auto [fd, problem] = openRegularFile (file, shownAs, status);

    if (fd < 0)
        return {std::nullopt, problem};

    if ((juce::int64) status.st_size > format.largestSize)
    {
        closeFile (fd);
        return {std::nullopt, tooLarge (shownAs, format)};
    }

    // Read up to one byte past the limit: a file that grew since its size was read is refused too.
    // The buffer starts at the size the file had and grows (doubling) only if it grew.
    const auto limit = (size_t) format.largestSize + 1;
    juce::MemoryBlock bytes ((size_t) std::max<juce::int64> (0, (juce::int64) status.st_size) + 1);
    size_t got = 0;
    juce::String error;

    for (;;)
    {
        if (got == bytes.getSize())
        {
            if (got >= limit)
                break;

            bytes.setSize (std::min (limit, 2 * bytes.getSize()));
        }

        const auto n = readSome (fd, static_cast<char*> (bytes.getData()) + got, bytes.getSize() - got);

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
        {
            error = "Cannot read " + shownAs + ": " + reasonFor (errno);
            break;
        }

        if (n == 0)
            break;

        got += (size_t) n;
    }

    closeFile (fd);

    if (error.isNotEmpty())
        return {std::nullopt, error};

    if ((juce::int64) got > format.largestSize)
        return {std::nullopt, tooLarge (shownAs, format)};

    bytes.setSize (got);
    return {std::move (bytes), {}};
}

juce::String replaceFile (const juce::File& target, const void* data, size_t size)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return "The folder does not exist: " + folder.getFullPathName();

    const auto temporary = folder.getNonexistentChildFile (
        temporaryPrefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()), ".tmp",
        false);
    auto written = false;
    juce::String reason = "the disk may be full";
    {
        juce::FileOutputStream out (temporary, 0);

        if (out.failedToOpen())
            return "Cannot write in " + folder.getFullPathName() + ": " +
                   asEndOfSentence (out.getStatus().getErrorMessage());

        const auto limit = failWritesAfterForTesting.load();
        const auto allowed = limit >= 0 ? std::min (size, (size_t) limit) : size;

        // FileOutputStream's write and flush report a failure (the flush syncs the file to the
        // disk); the close that follows cannot lose what the flush saw written.
        written = out.write (data, allowed) && allowed == size;
        out.flush();
        written = written && out.getStatus().wasOk() && out.getPosition() == (juce::int64) size;

        if (out.getStatus().failed())
            reason = asEndOfSentence (out.getStatus().getErrorMessage());
    }

    if (! written)
    {
        temporary.deleteFile();
        return "Cannot write " + target.getFullPathName() + ": " + reason;
    }

    // A rename within one folder: a reader sees the old file or the whole new one, never a part.
    // (File::moveFileTo would delete the target first.)
    if (! temporary.replaceFileIn (target))
    {
        temporary.deleteFile();
        return "Cannot replace " + target.getFullPathName();
    }

    return {};
}
} // namespace fileAccess

#include "sound/synth_writer.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sound/flac_encoding.h"
#include "sound/riff.h"

namespace {

SynthFaultHook gFaultHook;

// The system's error number of the step that failed last on this thread (0: none since the file
// was begun). Read by LastSynthWriteError.
thread_local int tLastError = 0;

// Keeps errno as the reason of the failed step; false, for "return Failed();".
bool Failed()
{
    tLastError = errno;
    return false;
}

// A step made to fail by the test hook fails as an I/O error.
bool Fails(SynthStep step, int nCall = 0)
{
    if (!gFaultHook || !gFaultHook(step, nCall))
        return false;
    errno = EIO;
    tLastError = EIO;
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name beside path for the temporary: recognisable, random, within the length limit of a
// name.
std::string TempNameBeside(const std::string& path)
{
    thread_local std::mt19937_64 random{std::random_device{}()}; // one per thread: writers run on several
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%012llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return FolderOf(path) + "/." + NameOf(path).substr(0, 64) + "." + suffix;
}

std::string ProcFdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Creates the temporary for path in its folder, never replacing an existing file: without a name
// where the file system allows it (tempPath left empty), else with a new hidden name (tempPath
// set). Returns its descriptor or -1.
int CreateTempBeside(const std::string& path, std::string& tempPath)
{
    tempPath.clear();
    if (Fails(SynthStep::CreateTemp))
        return -1;
    if (!Fails(SynthStep::CreateUnnamed)) {
        const int fd = open(FolderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        // It can be named later only through its /proc entry (or with a privilege we may lack).
        if (fd >= 0 && access(ProcFdPath(fd).c_str(), F_OK) == 0)
            return fd;
        if (fd >= 0)
            close(fd);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = TempNameBeside(path);
        const int fd = open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    tLastError = errno;
    tempPath.clear();
    return -1;
}

// Gives the complete unnamed temporary fd the name path, only where nothing stands at path.
bool LinkUnnamed(int fd, const std::string& path)
{
    return linkat(AT_FDCWD, ProcFdPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
           (errno != EEXIST && linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0);
}

// Gives the unnamed temporary fd a new hidden name beside path; false when it cannot.
bool NameUnnamedTemp(int fd, const std::string& path, std::string& tempPath)
{
    if (Fails(SynthStep::Link))
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TempNameBeside(path);
        if (LinkUnnamed(fd, name)) {
            tempPath = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The file that saving to path replaces: path itself, or, when path is a symbolic link, the file
// the chain of links ends at (which need not exist). False for a loop, a link that cannot be read,
// or a path whose folder part is not a folder.
bool FollowLinks(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
        char link[4096];
        const ssize_t n = readlink(target.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof link)
            return false;
        const std::string to(link, static_cast<size_t>(n));
        // A relative link is relative to the folder that holds it.
        target = to.front() == '/' ? to : FolderOf(target) + "/" + to;
    }
    return false;
}

bool WriteAllAt(int fd, uint64_t offset, const void* bytes, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t done = pwrite(fd, p, count, static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return Failed();
        }
        if (done == 0) {
            errno = EIO;
            return Failed();
        }
        p += done;
        offset += static_cast<uint64_t>(done);
        count -= static_cast<size_t>(done);
    }
    return true;
}

// Reads count bytes at offset into bytes; false when they are not all there.
bool ReadAllAt(int fd, uint64_t offset, uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t done = pread(fd, bytes, count, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        offset += static_cast<uint64_t>(done);
        count -= static_cast<size_t>(done);
    }
    return true;
}

// A file being written beside its destination: a temporary in the destination's folder (unnamed
// where possible) that becomes the file at the destination only when Complete succeeds. Dropping it
// unfinished removes the temporary.
class TempFile {
public:
    TempFile() = default;
    ~TempFile()
    {
        if (nFd >= 0)
            close(nFd);
        if (!strTempPath.empty())
            unlink(strTempPath.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates the temporary for path. With options.bReplace, a link at path is followed (the file
    // it points to is replaced, and keeps its permission bits); without, any existing entry at path,
    // a link too, refuses. False, with nothing created or changed, when the path cannot be written.
    bool Create(const std::string& path, const SynthFileOptions& opts)
    {
        tLastError = 0;
        if (path.empty() || path.back() == '/')
            return false;
        options = opts;
        struct stat st {};
        bool bExists = false;
        if (options.bReplace) {
            // Saving over a link replaces the file it points to, in that file's folder.
            if (!FollowLinks(path, strPath) || strPath.back() == '/')
                return false;
            bExists = stat(strPath.c_str(), &st) == 0;
            if (bExists) {
                // An existing destination must be a file we may replace.
                if (!S_ISREG(st.st_mode) || access(strPath.c_str(), W_OK) != 0)
                    return false;
            } else if (errno != ENOENT) {
                return false;
            }
        } else {
            strPath = path;
            if (lstat(strPath.c_str(), &st) == 0 || errno != ENOENT)
                return false;
        }
        nFd = CreateTempBeside(strPath, strTempPath);
        if (nFd < 0)
            return false;
        // A replaced file keeps its permission bits.
        return !bExists || fchmod(nFd, st.st_mode & 07777) == 0;
    }

    int Fd() const { return nFd; }

    // Cuts the file to length bytes, flushes it, lets options.check see it, and moves it to the
    // destination: over what stands there (bReplace), or only where nothing does; then flushes the
    // folder unless the caller does.
    bool Complete(uint64_t length)
    {
        // The file must hold exactly what was written, whatever stood in it before.
        if (ftruncate(nFd, static_cast<off_t>(length)) != 0)
            return Failed();
        if (Fails(SynthStep::Flush))
            return false;
        if (fsync(nFd) != 0)
            return Failed();
        if (options.check) {
            std::vector<uint8_t> bytes(length);
            if (!ReadAllAt(nFd, 0, bytes.data(), bytes.size()) || !options.check(bytes))
                return false;
        }
        if (options.bReplace) {
            // An unnamed temporary gets its name only now that it is complete, right before the move.
            if (strTempPath.empty() && !NameUnnamedTemp(nFd, strPath, strTempPath))
                return false;
            if (!CloseTemp() || Fails(SynthStep::Rename))
                return false;
            if (rename(strTempPath.c_str(), strPath.c_str()) != 0)
                return Failed();
        } else if (strTempPath.empty()) {
            // A link never replaces: the complete unnamed file appears at the destination or not at all.
            if (Fails(SynthStep::Link))
                return false;
            if (!LinkUnnamed(nFd, strPath))
                return Failed();
            if (!CloseTemp()) {
                unlink(strPath.c_str()); // the name just given, so that a failure leaves nothing
                return false;
            }
        } else {
            if (!CloseTemp() || Fails(SynthStep::Rename))
                return false;
            if (link(strTempPath.c_str(), strPath.c_str()) != 0)
                return Failed();
            unlink(strTempPath.c_str());
        }
        strTempPath.clear();
        // Make the new name durable too; the file itself is already complete in place.
        if (options.flush == FolderFlush::AfterRename)
            FlushFolder(FolderOf(strPath));
        return true;
    }

private:
    bool CloseTemp()
    {
        const bool closeFailed = Fails(SynthStep::Close);
        const int closed = close(nFd);
        nFd = -1;
        if (closed != 0)
            return Failed();
        return !closeFailed;
    }

    int nFd = -1;
    std::string strPath; // the destination (a link's target when replacing through a link)
    std::string strTempPath; // the temporary's name; empty while it has none
    SynthFileOptions options;
};

} // namespace

class SynthFile {
public:
    SynthFile()
        : writer([this](uint64_t offset, const void* bytes, size_t count) {
              if (Fails(SynthStep::Write, nWriteCalls++))
                  return false;
              return WriteAllAt(temp.Fd(), offset, bytes, count);
          })
    {
    }

    SynthFile(const SynthFile&) = delete;
    SynthFile& operator=(const SynthFile&) = delete;

    bool Create(const std::string& path, const SynthFileOptions& options)
    {
        format = options.format;
        return temp.Create(path, options);
    }

    bool WriteHeaders(uint32_t sampleRate)
    {
        nSampleRate = sampleRate;
        ckRiff.fccType = MakeFourCC('W', 'A', 'V', 'E');
        ckFormat.ckid = MakeFourCC('f', 'm', 't', ' ');
        ckFormat.cksize = 16;
        ckData.ckid = MakeFourCC('d', 'a', 't', 'a');
        uint8_t format[16];
        WriteLE16(format, 1);      // PCM
        WriteLE16(format + 2, 1);  // mono
        WriteLE32(format + 4, sampleRate);
        WriteLE32(format + 8, static_cast<uint32_t>(2ull * sampleRate));
        WriteLE16(format + 12, 2); // bytes per frame
        WriteLE16(format + 14, 16);
        return writer.CreateChunk(ckRiff, true) && writer.CreateChunk(ckFormat, false) &&
               writer.Write(format, sizeof format) && writer.CreateChunk(ckData, false);
    }

    bool Append(const int16_t* samples, size_t count)
    {
        // The RIFF size (4 + the "fmt " chunk + the data chunk's header and bytes) is 32 bits.
        constexpr uint64_t kMaxDataBytes = UINT32_MAX - 36;
        if (bFailed || nDataBytes + 2 * uint64_t{count} > kMaxDataBytes) {
            bFailed = true;
            return false;
        }
        std::vector<uint8_t> bytes(count * 2);
        for (size_t n = 0; n < count; ++n)
            WriteLE16(bytes.data() + 2 * n, static_cast<uint16_t>(samples[n]));
        if (!writer.Write(bytes.data(), bytes.size())) {
            bFailed = true;
            return false;
        }
        nDataBytes += bytes.size();
        return true;
    }

    bool AppendLastAndPlace(const int16_t* samples, int32_t N)
    {
        if (!Append(samples, static_cast<size_t>(N)) || !writer.Ascend(ckData) || !writer.Ascend(ckRiff))
            return false;
        if (format == SoundFormat::Flac)
            return ReplaceWithFlac();
        return temp.Complete(writer.Tell());
    }

private:
    // Reads the samples back from the complete WAV in the temporary and puts their FLAC file there
    // instead, then completes it.
    bool ReplaceWithFlac()
    {
        const uint64_t dataOffset = writer.Tell() - nDataBytes;
        std::vector<uint8_t> data(static_cast<size_t>(nDataBytes));
        if (!ReadAllAt(temp.Fd(), dataOffset, data.data(), data.size()))
            return false;
        std::vector<int16_t> samples(data.size() / 2);
        for (size_t n = 0; n < samples.size(); ++n)
            samples[n] = static_cast<int16_t>(ReadLE16(data.data() + 2 * n));
        std::vector<uint8_t> flac;
        if (!EncodeFlac16Mono(samples.data(), samples.size(), nSampleRate, flac))
            return false;
        if (Fails(SynthStep::Write, nWriteCalls++) || !WriteAllAt(temp.Fd(), 0, flac.data(), flac.size()))
            return false;
        return temp.Complete(flac.size());
    }

    TempFile temp; // declared before the writer, which writes through it
    SoundFormat format = SoundFormat::Wav;
    uint32_t nSampleRate = 0;
    int nWriteCalls = 0;
    uint64_t nDataBytes = 0; // sample bytes written so far
    bool bFailed = false;    // a write failed: the file cannot be completed
    RiffWriter writer;
    ChunkInfo ckRiff;
    ChunkInfo ckFormat;
    ChunkInfo ckData;
};

void SynthFileDeleter::operator()(SynthFile* file) const { delete file; }

SynthFilePtr BeginSynthFile(const std::string& path, uint32_t sampleRate, const SynthFileOptions& options)
{
    if (!IsWritableSampleRate(sampleRate))
        return nullptr;
    SynthFilePtr file(new SynthFile);
    if (!file->Create(path, options) || !file->WriteHeaders(sampleRate))
        return nullptr; // the deleter removes the temporary
    return file;
}

bool FinishSynthFile(SynthFilePtr file, const int16_t* samples, int32_t N)
{
    if (!file || N < 0 || (N > 0 && !samples) || N > (INT32_MAX - 44) / 2)
        return false;
    return file->AppendLastAndPlace(samples, N);
}

bool AppendSynthSamples(const SynthFilePtr& file, const int16_t* samples, size_t count)
{
    return file && (count == 0 || samples) && file->Append(samples, count);
}

bool WriteFileWhole(const std::string& path, const void* bytes, size_t count, const SynthFileOptions& options)
{
    TempFile temp;
    return temp.Create(path, options) && !Fails(SynthStep::Write) && WriteAllAt(temp.Fd(), 0, bytes, count) &&
           temp.Complete(count);
}

void FlushFolder(const std::string& folder)
{
    if (Fails(SynthStep::FlushFolder))
        return;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

int LastSynthWriteError() { return tLastError; }

void NoteSynthWriteError(int error) { tLastError = error; }

void SetSynthFaultHookForTesting(SynthFaultHook hook) { gFaultHook = std::move(hook); }

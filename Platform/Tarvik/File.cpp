/*
 * Reads, writes, moves and deletes whole files through POSIX calls, and registers the operations
 * that scripts may call. Script-facing methods turn the managed path into UTF-8 with PathOf, then
 * share two workers: ReadAllBytesUtf8 for reading and WriteUtf8 for writing. The text readers drop
 * a byte-order mark and then split, repair or wrap the bytes. detail::ThrowIOError gets the errno
 * of the failed call, so errno has to be taken before another call can change it. The only state
 * kept between calls is the flush observer.
 */
#include "Tarvik/File.h"

#include "Tarvik/Exception.h"
#include "Tarvik/IOException.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Utf8.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Tarvik
{
namespace
{
// Null and empty are told apart: null raises ArgumentNullException, empty ArgumentException. Both
// name paramName, which Move sets to its own parameter names.
std::string PathOf(String* path, const char* paramName = "path")
{
    if (path == nullptr)
        Throw<ArgumentNullException>(paramName);
    std::string p = path->ToUtf8();
    if (p.empty())
        Throw<ArgumentException>("The path is empty.", paramName);
    return p;
}

// Closes a descriptor however the block ends.
struct Descriptor
{
    // Negative when open failed; the destructor then has nothing to close.
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

std::function<void(const std::string&)>& FlushObserver()
{
    // Made on the first call and empty until one is set, so Flushed tests it before calling.
    static std::function<void(const std::string&)> s_Observer;
    return s_Observer;
}

// A flush to the disk that succeeded, told to a test that watches.
void Flushed(const std::string& path)
{
    if (FlushObserver())
        FlushObserver()(path);
}

// Where the first invalid UTF-8 part starts, or the size when there is none. ASCII is passed over eight bytes
// at a time.
std::size_t FirstInvalidUtf8(const std::string& bytes)
{
    // Unsigned, so that bytes from 0x80 up compare as large values and not as negative ones.
    const auto* start = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = start + bytes.size();
    const auto* in = start;
    while (in != end)
    {
        if (end - in >= 8)
        {
            uint64_t word;
            // Copied into the word because the text may start at any alignment. The mask tests the
            // top bit of each byte, so the byte order of the machine does not matter.
            std::memcpy(&word, in, sizeof word);
            if ((word & 0x8080808080808080ull) == 0)
            {
                in += 8;
                continue;
            }
        }
        if (*in < 0x80)
        {
            ++in;
            continue;
        }
        // DecodeUtf8 moves `in` past what it consumed, so the start is kept: it is the result when
        // the part is invalid, and its bytes tell a real U+FFFD from a replacement.
        const auto* at = in;
        // U+FFFD itself is the one valid sequence that decodes to the replacement.
        if (DecodeUtf8(in, end) == kReplacementCodePoint &&
            !(in - at == 3 && at[0] == 0xEF && at[1] == 0xBF && at[2] == 0xBD))
            return static_cast<std::size_t>(at - start);
    }
    return bytes.size();
}

// The bytes a string made from them gives back as UTF-8: each maximal invalid part becomes U+FFFD.
void MakeValidUtf8(std::string& bytes)
{
    // Valid text, the usual case, is left as it is without building a second string.
    const std::size_t valid = FirstInvalidUtf8(bytes);
    if (valid == bytes.size())
        return;
    // An invalid part is one to three bytes and becomes three.
    std::string out;
    // The worst case is one invalid byte growing to three. With 5 bytes of which 2 are valid, 5 +
    // 3 * 2 = 11 is room for 2 + 3 * 3.
    out.reserve(bytes.size() + (bytes.size() - valid) * 2);
    out.append(bytes, 0, valid);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data()) + valid;
    const auto* end = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size();
    char code[4];
    while (in != end)
        out.append(code, static_cast<std::size_t>(EncodeUtf8(code, DecodeUtf8(in, end)) - code));
    bytes = std::move(out);
}

// The result is a view into the caller's bytes, which must outlive it and stay unchanged. Only one
// mark is dropped; text shorter than three bytes passes through.
std::string_view WithoutBom(std::string_view text)
{
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0)
        text.remove_prefix(3);
    return text;
}
} // namespace

// Gives the bytes exactly as stored: neither the byte-order mark nor invalid UTF-8 is touched
// here, that is left to the callers.
std::string File::ReadAllBytesUtf8(const std::string& path)
{
    Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        detail::ThrowIOError(errno, "Could not open", path);
    struct stat info;
    if (fstat(file.fd, &info) != 0)
        detail::ThrowIOError(errno, "Could not read", path);
    // Opening a folder for reading succeeds on POSIX systems, so it has to be refused by its type.
    if (S_ISDIR(info.st_mode))
        Throw<IOException>(("Cannot read '" + path + "': it is a folder.").c_str());
    // Read straight into a block of the size the file had; one that grows meanwhile gets room as it comes.
    std::string bytes;
    std::size_t size = 0;
    // The one byte extra lets the end be seen without growing: a 100-byte file gets 101 bytes, the
    // first read can fill 100 and the next returns 0. A size of 0 is not taken as empty, since
    // some system files report it and still have content.
    bytes.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 4096);
    for (;;)
    {
        // A read into zero bytes of room would return 0 and pass for the end of the file, so there
        // must be room before each read.
        if (size == bytes.size())
            bytes.resize(2 * bytes.size());
        ssize_t n = read(file.fd, bytes.data() + size, bytes.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            detail::ThrowIOError(errno, "Could not read", path);
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    // Cuts off the unused tail of the block.
    bytes.resize(size);
    return bytes;
}

void File::WriteUtf8(const std::string& path, std::string_view bytes, bool append, bool flushToDisk)
{
    // O_TRUNC empties the file at open, before the first byte is written; O_APPEND puts each write
    // at the current end. Empty bytes skip the loop but still create or empty the file.
    Descriptor file{open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644)};
    if (file.fd < 0)
        detail::ThrowIOError(errno, "Could not open", path);
    while (!bytes.empty())
    {
        ssize_t n = write(file.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            detail::ThrowIOError(errno, "Could not write", path);
        // One write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (!flushToDisk)
        return;
    // Has to come after the last write, as fsync covers only what was written before it.
    if (fsync(file.fd) != 0)
        detail::ThrowIOError(errno, "Could not flush", path);
    Flushed(path);
}

void File::FlushFolder(const std::string& path)
{
    // O_DIRECTORY makes the open fail when the path is not a folder. Read access is enough for
    // fsync.
    Descriptor folder{open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0)
        detail::ThrowIOError(errno, "Could not open", path);
    if (fsync(folder.fd) != 0)
        detail::ThrowIOError(errno, "Could not flush", path);
    Flushed(path);
}

void File::SetFlushObserverForTests(std::function<void(const std::string& path)> observer)
{
    // Replaces the earlier observer; an empty function turns the reports off.
    FlushObserver() = std::move(observer);
}

bool File::Exists(String* path)
{
    // Tested here and not through PathOf, which would throw where this method answers false.
    if (path == nullptr || path->Length() == 0)
        return false;
    struct stat info;
    // stat follows symbolic links, so a link counts only when its target exists.
    return stat(path->ToUtf8().c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

String* File::ReadAllText(String* path)
{
    std::string bytes = ReadAllBytesUtf8(PathOf(path));
    return String::New(WithoutBom(bytes));
}

std::string File::ReadAllTextUtf8(String* path)
{
    std::string bytes = ReadAllBytesUtf8(PathOf(path));
    // A changed size means a mark was found; its three bytes are then erased in place.
    if (WithoutBom(bytes).size() != bytes.size())
        bytes.erase(0, 3);
    MakeValidUtf8(bytes);
    return bytes;
}

Array<String*>* File::ReadAllLines(String* path)
{
    std::string bytes = ReadAllBytesUtf8(PathOf(path));
    std::string_view text = WithoutBom(bytes);
    // The lines are views into `bytes`, which must stay unchanged until the strings are made
    // below.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
        {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // "\r\n" counts as one line end. For "a\r\nb\n" the start goes from 0 to 3 to 5, which is
        // the size, so there are two lines. "a\n\nb" keeps its empty middle line, and an empty
        // file gives an array of length 0.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    Array<String*>* result = Array<String*>::New(static_cast<int64_t>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i)
        (*result)[static_cast<int64_t>(i)] = String::New(lines[i]);
    return result;
}

void File::WriteAllText(String* path, String* contents)
{
    std::string p = PathOf(path);
    // Null contents are written as empty text, which leaves an empty file.
    WriteUtf8(p, contents != nullptr ? contents->ToUtf8() : std::string(), false);
}

void File::AppendAllText(String* path, String* contents)
{
    std::string p = PathOf(path);
    WriteUtf8(p, contents != nullptr ? contents->ToUtf8() : std::string(), true);
}

void File::AppendAllLines(String* path, Array<String*>* lines)
{
    std::string p = PathOf(path);
    if (lines == nullptr)
        Throw<ArgumentNullException>("contents");
    // Gathered first, so the file is opened once for all lines. A null line becomes an empty one,
    // and an empty array still creates a missing file.
    std::string text;
    for (String* line : *lines)
    {
        if (line != nullptr)
            text += line->ToUtf8();
        text += '\n';
    }
    WriteUtf8(p, text, true);
}

void File::Delete(String* path)
{
    std::string p = PathOf(path);
    if (unlink(p.c_str()) == 0)
        return;
    // Kept because the folder test below may change errno before it is reported.
    int error = errno;
    if (error == ENOENT)
    {
        // A missing file is no error where its folder exists.
        std::filesystem::path parent = std::filesystem::path(p).parent_path();
        // Chooses the overload that does not throw; a folder that cannot be examined counts as
        // missing. A bare name such as "a.txt" has an empty parent, meaning the current folder,
        // and needs no test.
        std::error_code ignored;
        if (parent.empty() || std::filesystem::is_directory(parent, ignored))
            return;
    }
    detail::ThrowIOError(error, "Could not delete", p);
}

void File::Move(String* sourceFileName, String* destFileName)
{
    Move(sourceFileName, destFileName, false);
}

void File::Move(String* sourceFileName, String* destFileName, bool overwrite)
{
    std::string from = PathOf(sourceFileName, "sourceFileName");
    std::string to = PathOf(destFileName, "destFileName");
    struct stat info;
    if (stat(from.c_str(), &info) != 0)
        detail::ThrowIOError(errno, "Could not move", from);
    if (S_ISDIR(info.st_mode))
        Throw<IOException>(("Cannot move '" + from + "': it is a folder.").c_str());
    // rename would replace an existing file silently, so the destination is tested first. lstat
    // does not follow links, so even a link without a target counts as existing. A folder is
    // refused with overwrite too.
    if (lstat(to.c_str(), &info) == 0 && (!overwrite || S_ISDIR(info.st_mode)))
        Throw<IOException>(("Cannot move to '" + to + "': the file already exists.").c_str());
    if (rename(from.c_str(), to.c_str()) == 0)
        return;
    if (errno != EXDEV)
        detail::ThrowIOError(errno, "Could not move", to);
    // Another file system: copy, then remove the source.
    std::error_code error;
    std::filesystem::copy_file(from, to, error);
    if (error)
        detail::ThrowIOError(error.value(), "Could not move", to);
    // Reached only after the copy succeeded, so a failed copy leaves the source in place.
    unlink(from.c_str());
}
} // namespace Tarvik

TARVIK_REGISTER(Tarvik::File, "mscorlib.dll", "System.IO", "File")
{
    using Tarvik::File;
    r.Method("Exists", &File::Exists);
    r.Method("ReadAllText", &File::ReadAllText);
    r.Method("ReadAllLines", &File::ReadAllLines);
    r.Method("WriteAllText", &File::WriteAllText);
    r.Method("AppendAllText", &File::AppendAllText);
    r.Method("AppendAllLines", &File::AppendAllLines);
    r.Method("Delete", &File::Delete);
    // Move has two overloads; the cast picks which one each registration means.
    r.Method("Move", static_cast<void (*)(Tarvik::String*, Tarvik::String*)>(&File::Move));
    r.Method("Move", static_cast<void (*)(Tarvik::String*, Tarvik::String*, bool)>(&File::Move));
}

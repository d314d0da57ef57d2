/*
 * Unpacks archives into a folder and packs a pending list of files into a new archive, both
 * through minizip. UnzipToFolder walks the entries, leaves out those whose name or type could lead
 * elsewhere, and hands the rest to ExtractCurrent, which works from a descriptor of the root
 * folder and opens the folders below it one by one. An entry that ExtractCurrent cannot write is
 * logged and the walk goes on. ZipAddFile just collects paths in PendingFiles; ZipPendingFiles
 * takes that list over and writes the files.
 */
#include "PlatformDependent/iPhonePlayer/ZipArchive.h"

#include "Runtime/Utilities/LogAssert.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Files whose names are pending for the next archive; main thread only.
std::vector<std::string>& PendingFiles()
{
    static std::vector<std::string> files;
    return files;
}

constexpr unsigned kHostUnix = 3;
constexpr size_t kCopyChunk = 64 * 1024;

// Empty and "." parts vanish, so "a//./b" gives a and b. A ".." is kept, because
// ZipEntryNameStaysInside has to find it.
std::vector<std::string> SplitComponents(std::string_view name)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : name)
    {
        if (c == '/' || c == '\\')
        {
            if (!part.empty() && part != ".")
                parts.push_back(part);
            part.clear();
        }
        else
            part.push_back(c);
    }
    if (!part.empty() && part != ".")
        parts.push_back(part);
    return parts;
}

bool IsLinkEntry(const unz_file_info64& info)
{
    // The version field's high byte names the system the entry was made on. For Unix the upper 16
    // bits of the external attributes hold the file mode: 0xA1FF0000 gives octal 120777, a
    // symbolic link.
    return (info.version >> 8) == kHostUnix && S_ISLNK(static_cast<mode_t>(info.external_fa >> 16));
}

void MakeFolders(const std::string& path)
{
    // The search starts at index 1 to step over the leading slash of an absolute path: "/a/b"
    // makes "/a", then "/a/b". Failures are passed over, since a folder may exist already; the
    // open in UnzipToFolder decides.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

// Opens (creating) each folder of the parts below the root without following links; -1 on failure.
int OpenFolderChain(int rootFd, const std::vector<std::string>& parts, size_t count)
{
    // Works on a duplicate, so the root descriptor stays open for the next entry. The caller
    // closes the answer, which for a count of 0 is the duplicate itself.
    int fd = dup(rootFd);
    for (size_t i = 0; i < count && fd >= 0; ++i)
    {
        // The result is ignored because the folder may exist already; the openat below is the real
        // test, and it fails on a link.
        mkdirat(fd, parts[i].c_str(), 0755);
        const int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    return fd;
}

bool WriteAll(int fd, const char* bytes, size_t count)
{
    while (count > 0)
    {
        const ssize_t written = write(fd, bytes, count);
        // An interrupted write is repeated; a partial one continues with the bytes that are left.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

void ExtractCurrent(unzFile archive, int rootFd, const std::string& name)
{
    // The name must not be empty here, which ZipEntryNameStaysInside has ensured.
    const bool isFolder = name.back() == '/' || name.back() == '\\';
    const std::vector<std::string> parts = SplitComponents(name);
    if (parts.empty())
        return;
    // For "a/b/c.txt" two folders are opened and c.txt is the leaf; for "a/b/" both parts are
    // folders.
    const size_t folders = isFolder ? parts.size() : parts.size() - 1;
    const int folderFd = OpenFolderChain(rootFd, parts, folders);
    if (folderFd < 0)
    {
        ErrorStringMsg("Zip entry not written, its folder cannot be made: %s", name.c_str());
        return;
    }
    if (isFolder)
    {
        close(folderFd);
        return;
    }
    const char* leaf = parts.back().c_str();
    if (unzOpenCurrentFile(archive) != UNZ_OK)
    {
        close(folderFd);
        ErrorStringMsg("Zip entry not written, it cannot be read: %s", name.c_str());
        return;
    }
    const int fd = openat(folderFd, leaf, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    std::vector<char> buffer(kCopyChunk);
    while (ok)
    {
        const int read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read == 0)
            break;
        ok = read > 0 && WriteAll(fd, buffer.data(), static_cast<size_t>(read));
    }
    // Closing checks the entry's CRC once all of it was read.
    ok = unzCloseCurrentFile(archive) == UNZ_OK && ok;
    if (fd >= 0)
        close(fd);
    if (!ok)
    {
        // A partly written file is removed again, by its name within the folder already open.
        if (fd >= 0)
            unlinkat(folderFd, leaf, 0);
        ErrorStringMsg("Zip entry not written, it is damaged or cannot be stored: %s", name.c_str());
    }
    close(folderFd);
}
} // namespace

bool ZipEntryNameStaysInside(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    // A drive-letter name ("C:...") is rooted elsewhere.
    if (name.size() >= 2 && name[1] == ':')
        return false;
    // Whole components are compared, so "a..b" passes, while "a/../b" is refused even though it
    // would end up inside.
    for (const std::string& part : SplitComponents(name))
        if (part == "..")
            return false;
    return true;
}

extern "C" void UnzipToFolder(const char* archivePath, const char* folderPath)
{
    if (archivePath == nullptr || folderPath == nullptr || *folderPath == '\0')
        return;
    unzFile archive = unzOpen64(archivePath);
    if (archive == nullptr)
        return;
    MakeFolders(folderPath);
    const int rootFd = open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd >= 0)
    {
        for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive))
        {
            unz_file_info64 info;
            char rawName[4096];
            if (unzGetCurrentFileInfo64(archive, &info, rawName, sizeof(rawName), nullptr, 0, nullptr, 0) != UNZ_OK)
                break;
            // A name longer than the buffer is cut short by the reader; such an entry is not ours to guess at.
            const size_t length = info.size_filename < sizeof(rawName) ? info.size_filename : sizeof(rawName);
            // A name with a zero byte in it ends early here and then fails the size comparison
            // below, as a cut one does.
            const std::string name(rawName, strnlen(rawName, length));
            if (name.size() != info.size_filename || !ZipEntryNameStaysInside(name) || IsLinkEntry(info))
            {
                ErrorStringMsg("Zip entry not written, it would leave the folder: %s", name.c_str());
                continue;
            }
            ExtractCurrent(archive, rootFd, name);
        }
        close(rootFd);
    }
    unzClose(archive);
}

extern "C" void ZipAddFile(const char* filePath)
{
    if (filePath != nullptr)
        PendingFiles().emplace_back(filePath);
}

extern "C" void ZipPendingFiles(const char* archivePath)
{
    std::vector<std::string> files;
    // Taken over before the archive is opened, so the list is emptied even when the archive cannot
    // be made.
    files.swap(PendingFiles());
    zipFile archive = archivePath != nullptr ? zipOpen64(archivePath, APPEND_STATUS_CREATE) : nullptr;
    if (archive == nullptr)
        return;
    std::vector<char> buffer(kCopyChunk);
    for (const std::string& path : files)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const size_t slash = path.find_last_of('/');
        // "/data/logs/a.txt" is stored as "a.txt", so files of equal name from different folders
        // give entries of equal name.
        const std::string entry = slash == std::string::npos ? path : path.substr(slash + 1);
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip64(archive, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 1) == ZIP_OK)
        {
            ssize_t read = 0;
            // A failed write ends the loop for this file; its entry is still closed and the next
            // file follows.
            while ((read = ::read(fd, buffer.data(), buffer.size())) > 0)
                if (zipWriteInFileInZip(archive, buffer.data(), static_cast<unsigned>(read)) != ZIP_OK)
                    break;
            zipCloseFileInZip(archive);
        }
        close(fd);
    }
    zipClose(archive, nullptr);
}

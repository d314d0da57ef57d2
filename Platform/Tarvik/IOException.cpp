/*
 * Builds the I/O exceptions and turns a failed system call's errno value into the one that fits.
 * Each constructor sets its class's result code, and DefaultMessage supplies a class's own text.
 * ThrowIOError picks the class from the error number and, for a missing path, from a look at the
 * disk.
 */
#include "Tarvik/IOException.h"

#include "Tarvik/Registration.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace Tarvik
{
IOException::IOException()
{
    m_hresult = static_cast<int32_t>(0x80131620u);
}
IOException::IOException(String* message, Exception* inner) : SystemException(message, inner)
{
    m_hresult = static_cast<int32_t>(0x80131620u);
}
const char* IOException::DefaultMessage() const
{
    return "I/O error occurred.";
}

FileNotFoundException::FileNotFoundException()
{
    // Runs after the base constructor, so this code replaces the one IOException has just set.
    m_hresult = static_cast<int32_t>(0x80070002u);
}
FileNotFoundException::FileNotFoundException(String* message, Exception* inner) : IOException(message, inner)
{
    m_hresult = static_cast<int32_t>(0x80070002u);
}
const char* FileNotFoundException::DefaultMessage() const
{
    return "Unable to find the specified file.";
}

DirectoryNotFoundException::DirectoryNotFoundException()
{
    m_hresult = static_cast<int32_t>(0x80070003u);
}
DirectoryNotFoundException::DirectoryNotFoundException(String* message, Exception* inner) : IOException(message, inner)
{
    m_hresult = static_cast<int32_t>(0x80070003u);
}
const char* DirectoryNotFoundException::DefaultMessage() const
{
    return "Attempted to access a path that is not on the disk.";
}

void detail::ThrowIOError(int error, const char* what, const std::string& path)
{
    if (error == ENOENT || error == ENOTDIR)
    {
        // A missing file in a folder that exists, or a missing folder on the way.
        std::filesystem::path p(path);
        // Takes the lookup's own failure, so is_directory answers false instead of throwing a
        // filesystem_error.
        std::error_code ignored;
        // A bare name such as "a.txt" has no parent and counts as being in an existing folder. For
        // "data/a.txt" with ENOENT, an existing "data" gives FileNotFoundException, a missing one
        // DirectoryNotFoundException.
        bool folderExists = !p.has_parent_path() || std::filesystem::is_directory(p.parent_path(), ignored);
        if (folderExists && error == ENOENT)
            Throw<FileNotFoundException>(("Could not find file '" + path + "'.").c_str());
        // ENOTDIR ends here even when the parent is a folder.
        Throw<DirectoryNotFoundException>(("Could not find a part of the path '" + path + "'.").c_str());
    }
    Throw<IOException>((std::string(what) + " '" + path + "': " + std::strerror(error)).c_str());
}
} // namespace Tarvik

TARVIK_REGISTER(Tarvik::IOException, "mscorlib.dll", "System.IO", "IOException") {}
TARVIK_REGISTER(Tarvik::FileNotFoundException, "mscorlib.dll", "System.IO", "FileNotFoundException") {}
TARVIK_REGISTER(Tarvik::DirectoryNotFoundException, "mscorlib.dll", "System.IO", "DirectoryNotFoundException") {}

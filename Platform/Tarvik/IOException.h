// System.IO's exceptions: IOException and the two the file classes raise for missing files and folders.
#pragma once

#include "Tarvik/Exception.h"

#include <string>

namespace Tarvik
{
TARVIK_EXCEPTION_CLASS(IOException, SystemException)
TARVIK_EXCEPTION_CLASS(FileNotFoundException, IOException)
TARVIK_EXCEPTION_CLASS(DirectoryNotFoundException, IOException)

namespace detail
{
// Raises the exception that fits errno for an operation on `path`: FileNotFoundException or
// DirectoryNotFoundException for a missing file or folder, IOException otherwise. `what` begins the message.
[[noreturn]] void ThrowIOError(int error, const char* what, const std::string& path);
} // namespace detail
} // namespace Tarvik

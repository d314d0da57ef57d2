// System.IO.File: whole-file operations as script code uses them. Texts are UTF-8: a byte-order mark is
// skipped when reading and never written. Missing files raise FileNotFoundException, missing folders
// DirectoryNotFoundException, other failures IOException; null paths ArgumentNullException.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <functional>
#include <string>

namespace Tarvik
{
class File final : public Object
{
    TARVIK_CLASS(File, Object)

public:
    // A regular file is there (false for null, folders and unreadable places).
    static bool Exists(String* path);
    static String* ReadAllText(String* path);
    // The lines of the file, split at "\n", "\r\n" or "\r"; a final line end makes no empty last line.
    static Array<String*>* ReadAllLines(String* path);
    // Creates the file or replaces its content.
    static void WriteAllText(String* path, String* contents);
    // Creates the file when missing and appends.
    static void AppendAllText(String* path, String* contents);
    // Appends each line followed by "\n".
    static void AppendAllLines(String* path, Array<String*>* lines);
    // A missing file is no error; a missing folder is.
    static void Delete(String* path);
    // IOException when the destination exists.
    static void Move(String* sourceFileName, String* destFileName);
    // With overwrite, an existing destination file is replaced in one step (a rename on one file system), so
    // a reader sees either the old file or the new one.
    static void Move(String* sourceFileName, String* destFileName, bool overwrite);

    // The text ReadAllText gives, as UTF-8 and without making the string: the same errors, the byte-order mark
    // dropped, invalid sequences as U+FFFD.
    static std::string ReadAllTextUtf8(String* path);

    // The same for engine code.
    static std::string ReadAllBytesUtf8(const std::string& path);
    // With flushToDisk the bytes are on the disk when it returns, not only in the system's cache.
    static void WriteUtf8(const std::string& path, std::string_view bytes, bool append, bool flushToDisk = false);
    // Puts a folder's entries (a file just renamed into it) on the disk.
    static void FlushFolder(const std::string& path);

    // Test seam: told the path of every file or folder once its flush to the disk succeeded.
    static void SetFlushObserverForTests(std::function<void(const std::string& path)> observer);
};
} // namespace Tarvik

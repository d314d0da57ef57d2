#pragma once
// The shell's plain zip functions, on minizip. Nothing is reported back: the caller judges the outcome by
// looking at the folder or the archive afterwards.
//
// Unpacking takes archives from the content server, so every entry must land inside the folder: an entry
// whose name is rooted or climbs out with "..", or that is a symbolic link, is left out (one log line each),
// and no link already in the folder is followed while writing.

#include <string_view>

extern "C"
{
// Opens the archive; when it opens, writes every entry into the folder (made when missing), replacing
// files of the same name. An archive that cannot be opened leaves the folder as it was.
void UnzipToFolder(const char* archivePath, const char* folderPath);
// Appends the path to the process-wide list of files the next ZipPendingFiles packs.
void ZipAddFile(const char* filePath);
// Creates the archive with every pending file under its last path component and empties the list. A file
// that cannot be read is left out.
void ZipPendingFiles(const char* archivePath);
}

// Whether an entry name stays below the folder it is unpacked into: relative, and no component "..".
// Both '/' and '\\' separate components, as archives written elsewhere use either.
bool ZipEntryNameStaysInside(std::string_view name);

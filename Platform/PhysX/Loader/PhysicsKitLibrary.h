#pragma once
// The physics kit is a shared object of its own, libzorva_physx.so, beside the program, and is not linked to it:
// mapping and binding Bullet's libraries cost every start of every program, while most runs (the tools, the
// board) never make a physics object. The engine calls the kit's functions by their own names; generated entry
// stubs of those names (cmake/PhysicsKitEntries.cmake) open the library on the first call that reaches one and
// jump on. The physics module opens it explicitly before its first kit object, so that a missing library is
// reported as a missing kit instead of failing a call.

#include <string>

// Opens the kit's library from the program's own folder and fills every entry, once per process; later calls
// answer the first one's result. False with `why` saying what is missing when it cannot.
bool OpenPhysicsKitLibrary(std::string& why);

// The file the kit is opened from: libzorva_physx.so in the folder of the running program (never a search
// path the environment could change); empty when the program's own path cannot be read.
std::string PhysicsKitLibraryPath();

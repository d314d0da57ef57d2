#pragma once
// The hooks the audio manager gives the sound kit: the kit's memory under the engine's FMOD labels, and its
// files opened through the virtual file system.

#include "FMOD/FMODKit.h"
#include "Runtime/Allocator/MemoryLabels.h"

// The label of a kit memory type: by the low 16 bits of (type - 1), 0 stream file, 1 stream decode, 3 sample
// data, anything else other.
MemLabelId FMODMemoryLabel(unsigned int type);
void* FMODMemoryAlloc(unsigned int size, unsigned int type, const char* source);
void* FMODMemoryRealloc(void* block, unsigned int size, unsigned int type, const char* source);
void FMODMemoryFree(void* block, unsigned int type, const char* source);

FMOD_RESULT FMODFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
FMOD_RESULT FMODFileClose(void* handle, void* userData);
FMOD_RESULT FMODFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData);
FMOD_RESULT FMODFileSeek(void* handle, unsigned int position, void* userData);

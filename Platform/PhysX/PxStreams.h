#pragma once
// Byte streams through which the kit's cooking writes and the kit's creation reads cooked data.

#include "PhysX/PxFoundation.h"

namespace physx
{
class PxInputStream
{
public:
    virtual ~PxInputStream() {}
    // Answers the bytes copied, fewer at the end of the data.
    virtual PxU32 read(void* dest, PxU32 count) = 0;
};

// Input whose length and read position are known, so a reader can check a count against the bytes left.
class PxInputData : public PxInputStream
{
public:
    virtual PxU32 getLength() const = 0;
    virtual PxU32 tell() const = 0;
};

class PxOutputStream
{
public:
    virtual ~PxOutputStream() {}
    // Answers the bytes written.
    virtual PxU32 write(const void* src, PxU32 count) = 0;
};

} // namespace physx

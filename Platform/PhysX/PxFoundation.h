#pragma once
// The 3D physics kit's base: math types, the host's allocator and error callbacks and the foundation object
// every other kit object hangs from. The kit simulates on Bullet; no Bullet type shows in the kit's headers.

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace physx
{
typedef float PxReal;
typedef uint8_t PxU8;
typedef int16_t PxI16;
typedef uint16_t PxU16;
typedef uint32_t PxU32;
typedef int32_t PxI32;
typedef uint64_t PxU64;

static constexpr PxU32 PX_PHYSICS_VERSION = 0x03040200;
static constexpr PxU32 PX_FOUNDATION_VERSION = 0x01000000;

struct PxVec3
{
    PxReal x = 0, y = 0, z = 0;
    PxVec3() = default;
    PxVec3(PxReal ax, PxReal ay, PxReal az) : x(ax), y(ay), z(az) {}
    PxVec3 operator+(const PxVec3& v) const { return PxVec3(x + v.x, y + v.y, z + v.z); }
    PxVec3 operator-(const PxVec3& v) const { return PxVec3(x - v.x, y - v.y, z - v.z); }
    PxVec3 operator*(PxReal s) const { return PxVec3(x * s, y * s, z * s); }
    PxVec3 operator-() const { return PxVec3(-x, -y, -z); }
    PxReal dot(const PxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    PxVec3 cross(const PxVec3& v) const { return PxVec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    PxReal magnitude() const { return std::sqrt(dot(*this)); }
    bool operator==(const PxVec3& v) const { return x == v.x && y == v.y && z == v.z; }
};

struct PxQuat
{
    PxReal x = 0, y = 0, z = 0, w = 1;
    PxQuat() = default;
    PxQuat(PxReal ax, PxReal ay, PxReal az, PxReal aw) : x(ax), y(ay), z(az), w(aw) {}
    PxVec3 rotate(const PxVec3& v) const
    {
        const PxVec3 u(x, y, z);
        const PxVec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
    PxQuat operator*(const PxQuat& q) const
    {
        return PxQuat(w * q.x + q.w * x + y * q.z - q.y * z, w * q.y + q.w * y + z * q.x - q.z * x,
                      w * q.z + q.w * z + x * q.y - q.x * y, w * q.w - x * q.x - y * q.y - z * q.z);
    }
    PxQuat getConjugate() const { return PxQuat(-x, -y, -z, w); }
};

struct PxTransform
{
    PxQuat q;
    PxVec3 p;
    PxTransform() = default;
    explicit PxTransform(const PxVec3& position) : p(position) {}
    PxTransform(const PxVec3& position, const PxQuat& rotation) : q(rotation), p(position) {}
    PxTransform transform(const PxTransform& local) const { return PxTransform(q.rotate(local.p) + p, q * local.q); }
    PxVec3 transform(const PxVec3& v) const { return q.rotate(v) + p; }
};

struct PxBounds3
{
    PxVec3 minimum, maximum;
};

struct PxTolerancesScale
{
    PxReal length = 1.0f;
    PxReal mass = 1000.0f;
    PxReal speed = 10.0f;
};

struct PxErrorCode
{
    enum Enum
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
        eMASK_ALL = -1
    };
};

class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() {}
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

// Every block the kit takes, Bullet's included, comes from here; blocks are 16-byte aligned.
class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() {}
    virtual void* allocate(size_t size, const char* typeName, const char* filename, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

class PxFoundation
{
public:
    virtual ~PxFoundation() {}
    virtual void release() = 0;
    virtual PxErrorCallback& getErrorCallback() = 0;
    virtual PxAllocatorCallback& getAllocatorCallback() = 0;
    // Codes outside the level are dropped before they reach the error callback.
    virtual void setErrorLevel(PxErrorCode::Enum mask) = 0;
    virtual PxErrorCode::Enum getErrorLevel() const = 0;
    // Formats the message (printf style) and hands it to the error callback when its code is in the level.
    virtual void error(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6))) = 0;
};

// One foundation per process: a second call before the first is released answers null and reports.
PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback);
PxFoundation* PxGetFoundation();

} // namespace physx

#include "Tarvik/Stream.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER_ENUM(Tarvik::SeekOrigin, "mscorlib.dll", "System.IO", "SeekOrigin");

TARVIK_REGISTER(Tarvik::Stream, "mscorlib.dll", "System.IO", "Stream")
{
    using Tarvik::Stream;
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Method("get_CanRead", &Stream::get_CanRead);
    r.Method("get_CanSeek", &Stream::get_CanSeek);
    r.Method("get_Length", &Stream::get_Length);
    r.Method("Read", &Stream::Read);
    r.Method("Seek", &Stream::Seek);
}

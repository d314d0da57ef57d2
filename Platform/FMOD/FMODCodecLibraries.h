#pragma once
// The codec libraries of the kit's sounds and its WAV output: libsndfile (WAV read and written, with FLAC, Opus,
// mpg123 and LAME behind it), libvorbisfile (Ogg Vorbis read) and libmpg123 (MPEG read, also forward as a file
// arrives). They are opened when a sound of
// theirs is first opened or the WAV output first starts, not linked: most runs decode no such sound. Never from
// the mixer: a decoder or an output exists only once its library is open.

#include <mpg123.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <string>

namespace FMOD
{
namespace detail
{
// Members are named without the libraries' prefixes.
struct SndfileFunctions
{
    decltype(&::sf_open) open;
    decltype(&::sf_open_virtual) open_virtual;
    decltype(&::sf_readf_float) readf_float;
    decltype(&::sf_writef_float) writef_float;
    decltype(&::sf_seek) seek;
    decltype(&::sf_close) close;
    decltype(&::sf_strerror) strerror;
};

struct VorbisfileFunctions
{
    decltype(&::ov_open_callbacks) open_callbacks;
    decltype(&::ov_info) info;
    decltype(&::ov_pcm_total) pcm_total;
    decltype(&::ov_streams) streams;
    decltype(&::ov_read_float) read_float;
    decltype(&::ov_pcm_seek) pcm_seek;
    decltype(&::ov_clear) clear;
};

struct Mpg123Functions
{
    decltype(&::mpg123_new) create;
    decltype(&::mpg123_delete) destroy;
    decltype(&::mpg123_param) param;
    decltype(&::mpg123_open_feed) open_feed;
    decltype(&::mpg123_feed) feed;
    decltype(&::mpg123_replace_reader_handle) replace_reader_handle;
    decltype(&::mpg123_open_handle) open_handle;
    decltype(&::mpg123_getformat) getformat;
    decltype(&::mpg123_read) read;
    decltype(&::mpg123_scan) scan;
    decltype(&::mpg123_length) length;
    decltype(&::mpg123_seek) seek;
    decltype(&::mpg123_close) close;
    decltype(&::mpg123_plain_strerror) plain_strerror;
};

// Each library, opened on the first call; null when it cannot be, with the reason in `why`.
const SndfileFunctions* Sndfile(std::string& why);
const VorbisfileFunctions* Vorbisfile(std::string& why);
const Mpg123Functions* Mpg123(std::string& why);
} // namespace detail
} // namespace FMOD

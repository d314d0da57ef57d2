#pragma once
// The sound kit: a software mixer of our own with the classes and calls the audio code is written against.
// A system mixes float blocks of its DSP buffer length at its software rate on a mixer thread of its own and
// hands them to one output (SDL audio, a null or no-sound output, a WAV file, a test capture, or a registered
// output plug-in). What it mixes is a network of DSP units: the output unit at the top, the master channel
// group below it, channel groups under groups, channels under groups, and every channel's source DSP at the
// bottom; each unit mixes its inputs through the connections' levels and then runs its read callback.
//
// Handles: systems, channel groups, DSPs and connections are objects that live until released (connections
// until their DSPs part). A channel handle names a voice slot and the play that took it: once that play ends
// (stopped, or its slot taken again) every call on the old handle answers FMOD_ERR_INVALID_HANDLE.
//
// Threads: every call takes the system's lock, which the mixer thread holds while it mixes a block; the DSP
// callbacks run on the mixer thread inside it and may call the kit again.

#include <cstdint>

typedef int FMOD_RESULT;

// The results the kit answers (the rest of 0 to 95 have texts too, see FMOD_ErrorString).
enum : FMOD_RESULT
{
    FMOD_OK = 0,
    FMOD_ERR_CHANNEL_ALLOC = 10,
    FMOD_ERR_DSP_CONNECTION = 14,
    FMOD_ERR_DSP_NOTFOUND = 16,
    FMOD_ERR_FILE_BAD = 19,
    FMOD_ERR_FILE_COULDNOTSEEK = 20,
    FMOD_ERR_FILE_EOF = 22,
    FMOD_ERR_FILE_NOTFOUND = 23,
    FMOD_ERR_FORMAT = 25,
    FMOD_ERR_HTTP_TIMEOUT = 30,
    FMOD_ERR_INITIALIZATION = 31,
    FMOD_ERR_INITIALIZED = 32,
    FMOD_ERR_INTERNAL = 33,
    FMOD_ERR_INVALID_FLOAT = 35,
    FMOD_ERR_INVALID_HANDLE = 36,
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_INVALID_SPEAKER = 39,
    FMOD_ERR_MEMORY = 43,
    FMOD_ERR_NOTREADY = 54,
    FMOD_ERR_OUTPUT_DRIVERCALL = 57,
    FMOD_ERR_OUTPUT_FORMAT = 59,
    FMOD_ERR_OUTPUT_INIT = 60,
    FMOD_ERR_UNINITIALIZED = 77,
    FMOD_ERR_UNSUPPORTED = 80,
};
// The kit's text of a result: its own for 0 to 95, "Unknown error." above.
const char* FMOD_ErrorString(FMOD_RESULT result);

// The kit's version word, as System::getVersion answers it.
constexpr unsigned int FMOD_VERSION = 0x00010000;

// Output types. The automatic type picks SDL audio while the host window is open, else the null output; the
// host may make it the WAV writer or the test capture instead (FMODHost.h). Registered output plug-ins get
// types from FMOD_OUTPUTTYPE_PLUGIN up.
enum : int
{
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_UNKNOWN = 1,
    FMOD_OUTPUTTYPE_NOSOUND = 2,
    FMOD_OUTPUTTYPE_WAVWRITER = 3,
    FMOD_OUTPUTTYPE_CAPTURE = 4,
    FMOD_OUTPUTTYPE_SDL = 5,
    FMOD_OUTPUTTYPE_NULL = 6,
    FMOD_OUTPUTTYPE_PLUGIN = 32,
};

// Speaker modes and their output channel counts: 1 mono (1), 2 stereo (2), 3 quad (4), 4 surround (5),
// 5 5.1 (6), 6 7.1 (8); 7 is stereo carrying encoded surround (2).
enum : int
{
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_STEREO_ENCODED = 7,
    FMOD_SPEAKERMODE_MAX = 8,
};
int FMOD_SpeakerModeChannels(int speakerMode);

// Sample formats; the mixer works in 32-bit float (5).
enum : int
{
    FMOD_SOUND_FORMAT_NONE = 0,
    FMOD_SOUND_FORMAT_PCM8 = 1,
    FMOD_SOUND_FORMAT_PCM16 = 2,
    FMOD_SOUND_FORMAT_PCM24 = 3,
    FMOD_SOUND_FORMAT_PCM32 = 4,
    FMOD_SOUND_FORMAT_PCMFLOAT = 5,
};

// Resamplers of channels whose rate differs from the mix rate (each one a libsamplerate converter).
enum : int
{
    FMOD_DSP_RESAMPLER_LINEAR = 0,
    FMOD_DSP_RESAMPLER_NOINTERP = 1,
    FMOD_DSP_RESAMPLER_CUBIC = 2,
    FMOD_DSP_RESAMPLER_SPLINE = 3,
};

enum : unsigned int
{
    FMOD_TIMEUNIT_MS = 1,
    FMOD_TIMEUNIT_PCM = 2,
    FMOD_TIMEUNIT_PCMBYTES = 4,
    FMOD_TIMEUNIT_RAWBYTES = 8,
};

// Channel mode bits.
typedef unsigned int FMOD_MODE;
enum : FMOD_MODE
{
    FMOD_DEFAULT = 0,
    FMOD_LOOP_OFF = 0x1,
    FMOD_LOOP_NORMAL = 0x2,
    FMOD_LOOP_BIDI = 0x4,
    FMOD_2D = 0x8,
    FMOD_3D = 0x10,
    FMOD_SOFTWARE = 0x40,
    FMOD_HARDWARE = 0x20,
    // Sounds: decoded while playing, read from the file as needed (one channel at a time).
    FMOD_CREATESTREAM = 0x80,
    // Sounds: decoded whole into memory at open.
    FMOD_CREATESAMPLE = 0x100,
    // Sounds: the encoded data kept in memory and decoded while playing.
    FMOD_CREATECOMPRESSEDSAMPLE = 0x200,
    // Sounds: the data comes from the open information's read callbacks.
    FMOD_OPENUSER = 0x400,
    FMOD_ACCURATETIME = 0x4000,
    // Sounds: opened on a thread of the kit; progress through Sound::getOpenState.
    FMOD_NONBLOCKING = 0x10000,
    FMOD_3D_HEADRELATIVE = 0x40000,
    FMOD_3D_WORLDRELATIVE = 0x80000,
    FMOD_3D_LOGROLLOFF = 0x100000,
    FMOD_3D_LINEARROLLOFF = 0x200000,
    FMOD_3D_CUSTOMROLLOFF = 0x4000000,
    // Sounds: the name is a memory block of the open information's length, read in place for the sound's life.
    FMOD_OPENMEMORY_POINT = 0x10000000,
};

// Sound types. The kit decodes its sound bank (8), Ogg Vorbis (14), WAV (20) and MPEG layers II and III (13);
// the tracker types (10, 12, 17, 21) answer FMOD_ERR_FORMAT.
enum : int
{
    FMOD_SOUND_TYPE_UNKNOWN = 0,
    FMOD_SOUND_TYPE_FSB = 8,
    FMOD_SOUND_TYPE_IT = 10,
    FMOD_SOUND_TYPE_MOD = 12,
    FMOD_SOUND_TYPE_MPEG = 13,
    FMOD_SOUND_TYPE_OGGVORBIS = 14,
    FMOD_SOUND_TYPE_RAW = 16,
    FMOD_SOUND_TYPE_S3M = 17,
    FMOD_SOUND_TYPE_USER = 19,
    FMOD_SOUND_TYPE_WAV = 20,
    FMOD_SOUND_TYPE_XM = 21,
};

// A sound's open state.
enum : int
{
    FMOD_OPENSTATE_READY = 0,
    FMOD_OPENSTATE_LOADING = 1,
    FMOD_OPENSTATE_ERROR = 2,
};

// Delays on the DSP clock (output sample frames mixed since init).
typedef int FMOD_DELAYTYPE;
enum : FMOD_DELAYTYPE
{
    FMOD_DELAYTYPE_END_MS = 0,
    FMOD_DELAYTYPE_DSPCLOCK_START = 1,
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,
    FMOD_DELAYTYPE_DSPCLOCK_PAUSE = 3,
};

// playDSP's channel index: any free voice.
enum : int
{
    FMOD_CHANNEL_FREE = -1,
};

// System callback types the kit raises: 0 from System::update when the output's driver list changed; 12 and
// 13 on the mixer thread around each block (12 with the block's sample count, frames x output channels, as the
// second argument; 13 with a zeroed buffer of that many floats as the first and the count as the second: what
// the callback writes there is added to the block's mix).
enum : int
{
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
    FMOD_SYSTEM_CALLBACKTYPE_PREMIX = 12,
    FMOD_SYSTEM_CALLBACKTYPE_POSTMIX = 13,
};
// Channel callback types: 0 when the channel ends, delivered on the thread that stopped it or from
// System::update for a channel that ended while mixing.
enum : int
{
    FMOD_CHANNEL_CALLBACKTYPE_END = 0,
};

// Kit units createDSPByType makes (the mixer unit sums its inputs and passes them on; the others are effects
// with the parameter indices their units list).
enum : int
{
    FMOD_DSP_TYPE_UNKNOWN = 0,
    FMOD_DSP_TYPE_MIXER = 1,
    FMOD_DSP_TYPE_LOWPASS = 3,
    FMOD_DSP_TYPE_HIGHPASS = 5,
    FMOD_DSP_TYPE_ECHO = 6,
    FMOD_DSP_TYPE_DISTORTION = 8,
    FMOD_DSP_TYPE_CHORUS = 12,
    FMOD_DSP_TYPE_SFXREVERB = 17,
};

// Driver capability bits.
enum : unsigned int
{
    FMOD_CAPS_NONE = 0,
    FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT = 0x10,
};

// Memory types the kit passes to the memory hooks: 0 objects and tables, 1 stream file buffers, 2 stream
// decode buffers, 3 DSP mixing buffers, 4 sample data.
enum : unsigned int
{
    FMOD_MEMORY_NORMAL = 0,
    FMOD_MEMORY_STREAM_FILE = 1,
    FMOD_MEMORY_STREAM_DECODE = 2,
    FMOD_MEMORY_DSP_BUFFER = 3,
    FMOD_MEMORY_SAMPLEDATA = 4,
    FMOD_MEMORY_ALL = 0xFFFFFFFF,
};

// Debug level word: bit 1 prints the kit's failing calls to standard error, bit 2 its warnings; bits 24 to 27
// only shape what is printed (24 a time stamp, 27 the thread).
enum : unsigned int
{
    FMOD_DEBUG_LEVEL_NONE = 0,
    FMOD_DEBUG_LEVEL_ERROR = 0x2,
    FMOD_DEBUG_LEVEL_WARNING = 0x4,
    FMOD_DEBUG_DISPLAY_TIMESTAMPS = 0x01000000,
    FMOD_DEBUG_DISPLAY_THREAD = 0x08000000,
};

struct FMOD_VECTOR
{
    float x, y, z;
};

// A driver's identifier.
struct FMOD_GUID
{
    uint8_t data[16];
};

// What the engine hands System::init as its driver data: the platform audio session the output should
// keep (category 1 ambient, 2 solo ambient, 4 play and record; the two flags as bytes).
struct FMOD_AUDIOSESSION
{
    int32_t category;
    uint8_t forceSpeakersWhenRecording;
    uint8_t mixWithOthers;
};

namespace FMOD
{
class Sound;
class DSP;
}

// A room's reverb, the environmental record of 80 bytes (levels in millibels, times in seconds). The kit
// processes every field but the instance, the environment index, the environment diffusion, the LF decay
// ratio, the modulation and the flags, which it keeps as given.
struct FMOD_REVERB_PROPERTIES
{
    int Instance;
    int Environment;
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion;
    float Density;
    unsigned int Flags;
};
static_assert(sizeof(FMOD_REVERB_PROPERTIES) == 80, "the room record is 80 bytes");

// What a channel sends to the rooms: `Direct` is the level of its dry sound into its group and `Room` its send to
// the 3D reverbs (millibels, -10000 silent to 1000; the send is taken before the direct level); the flags and the
// connection point are kept as given.
struct FMOD_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    unsigned int Flags;
    FMOD::DSP* ConnectionPoint;
};

typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned int* filesize, void** handle,
                                              void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned int sizebytes,
                                              unsigned int* bytesread, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned int pos, void* userdata);

// What createSound takes beside the name and mode. `cbsize` must be the structure's size (216); `length` and
// `fileoffset` bound the data inside the file or block (0: all of it); the format fields describe user sounds;
// the file callbacks, when set, read this sound's file in place of the system's hooks; `userdata` is the new
// sound's user data.
struct FMOD_CREATESOUNDEXINFO
{
    int cbsize;
    unsigned int length;
    unsigned int fileoffset;
    int numchannels;
    int defaultfrequency;
    int format;
    unsigned int decodebuffersize;
    int initialsubsound;
    int numsubsounds;
    int suggestedsoundtype;
    FMOD_RESULT (*pcmreadcallback)(FMOD::Sound* sound, void* data, unsigned int datalen);
    FMOD_RESULT (*pcmsetposcallback)(FMOD::Sound* sound, int subsound, unsigned int position, unsigned int postype);
    void* userdata;
    FMOD_FILE_OPENCALLBACK useropen;
    FMOD_FILE_CLOSECALLBACK userclose;
    FMOD_FILE_READCALLBACK userread;
    FMOD_FILE_SEEKCALLBACK userseek;
    void* fileuserdata;
    unsigned char reserved[216 - 4 * 10 - 8 * 8];
};
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 216, "the open information is 216 bytes");

typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, unsigned int type, const char* sourcestr);
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* ptr, unsigned int size, unsigned int type, const char* sourcestr);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* ptr, unsigned int type, const char* sourcestr);

typedef FMOD_RESULT (*FMOD_FILE_ASYNCREADCALLBACK)(void* info, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_ASYNCCANCELCALLBACK)(void* handle, void* userdata);

// Routes every allocation the kit makes through the three hooks for the memory types of `memtypeflags`
// (the pool is not supported: null and 0). Only before any system exists.
FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                                   FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                                   unsigned int memtypeflags);
FMOD_RESULT FMOD_Debug_GetLevel(unsigned int* level);
FMOD_RESULT FMOD_Debug_SetLevel(unsigned int level);

namespace FMOD
{
class System;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class Reverb;

FMOD_RESULT System_Create(System** system);

// DSP callbacks and descriptions. A DSP's state is what every callback gets; `instance` is the DSP itself.
struct DSP_STATE
{
    DSP* instance;
    void* plugindata;
    unsigned short speakermask;
};
typedef FMOD_RESULT (*DSP_CREATECALLBACK)(DSP_STATE* state);
typedef FMOD_RESULT (*DSP_RELEASECALLBACK)(DSP_STATE* state);
typedef FMOD_RESULT (*DSP_RESETCALLBACK)(DSP_STATE* state);
typedef FMOD_RESULT (*DSP_READCALLBACK)(DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned int length,
                                        int inchannels, int outchannels);
typedef FMOD_RESULT (*DSP_SETPOSITIONCALLBACK)(DSP_STATE* state, unsigned int pos);
typedef FMOD_RESULT (*DSP_SETPARAMCALLBACK)(DSP_STATE* state, int index, float value);
typedef FMOD_RESULT (*DSP_GETPARAMCALLBACK)(DSP_STATE* state, int index, float* value, char* valuestr);

struct DSP_PARAMETERDESC
{
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];
    const char* description;
};

// A DSP's make-up. `channels` 0 processes as many channels as the unit's input brings (the mix's channel
// count when it has none); the kit copies the description and keeps `paramdesc` as given. `userdata` becomes
// the new DSP's user data before its create callback runs.
struct DSP_DESCRIPTION
{
    char name[32];
    unsigned int version;
    int channels;
    DSP_CREATECALLBACK create;
    DSP_RELEASECALLBACK release;
    DSP_RESETCALLBACK reset;
    DSP_READCALLBACK read;
    DSP_SETPOSITIONCALLBACK setposition;
    int numparameters;
    DSP_PARAMETERDESC* paramdesc;
    DSP_SETPARAMCALLBACK setparameter;
    DSP_GETPARAMCALLBACK getparameter;
    void* config;
    int configwidth;
    int configheight;
    void* userdata;
};

// Output plug-ins. The kit calls the plug-in's callbacks with its state; a plug-in that does not poll mixes
// by calling `readfrommixer` for the frames it wants (32-bit float, the init's channel count).
struct OUTPUT_STATE
{
    void* plugindata;
    FMOD_RESULT (*readfrommixer)(OUTPUT_STATE* state, void* buffer, unsigned int length);
};
typedef FMOD_RESULT (*OUTPUT_GETNUMDRIVERSCALLBACK)(OUTPUT_STATE* state, int* numdrivers);
typedef FMOD_RESULT (*OUTPUT_GETDRIVERNAMECALLBACK)(OUTPUT_STATE* state, int id, char* name, int namelen);
typedef FMOD_RESULT (*OUTPUT_INITCALLBACK)(OUTPUT_STATE* state, int selecteddriver, unsigned int flags,
                                           int* outputrate, int outputchannels, int* outputformat,
                                           int dspbufferlength, int dspnumbuffers, void* extradriverdata);
typedef FMOD_RESULT (*OUTPUT_CLOSECALLBACK)(OUTPUT_STATE* state);
typedef FMOD_RESULT (*OUTPUT_UPDATECALLBACK)(OUTPUT_STATE* state);

struct OUTPUT_DESCRIPTION
{
    const char* name;
    unsigned int version;
    int polling;
    OUTPUT_GETNUMDRIVERSCALLBACK getnumdrivers;
    OUTPUT_GETDRIVERNAMECALLBACK getdrivername;
    OUTPUT_INITCALLBACK init;
    OUTPUT_CLOSECALLBACK close;
    OUTPUT_UPDATECALLBACK update;
};

// An output made from a registered output plug-in, not yet in use by a system.
class OutputInstance;

typedef FMOD_RESULT (*SYSTEM_CALLBACK)(System* system, int type, void* commanddata1, void* commanddata2);
typedef FMOD_RESULT (*CHANNEL_CALLBACK)(Channel* channel, int type, void* commanddata1, void* commanddata2);
typedef float (*CB_3D_ROLLOFFCALLBACK)(Channel* channel, float distance);

class System
{
public:
    FMOD_RESULT release();

    // Before init.
    FMOD_RESULT setOutput(int output);
    FMOD_RESULT getOutput(int* output);
    FMOD_RESULT getNumDrivers(int* numdrivers);
    FMOD_RESULT getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid);
    FMOD_RESULT getDriverCaps(int id, unsigned int* caps, int* controlpaneloutputrate, int* controlpanelspeakermode);
    // Also while running: the output reopens on the other driver (FMOD_ERR_OUTPUT_INIT keeps the old one).
    FMOD_RESULT setDriver(int driver);
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT setSoftwareChannels(int numsoftwarechannels);
    FMOD_RESULT getSoftwareChannels(int* numsoftwarechannels);
    FMOD_RESULT setSoftwareFormat(int samplerate, int format, int numoutputchannels, int maxinputchannels,
                                  int resamplemethod);
    FMOD_RESULT getSoftwareFormat(int* samplerate, int* format, int* numoutputchannels, int* maxinputchannels,
                                  int* resamplemethod, int* bits);
    FMOD_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers);
    FMOD_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers);
    FMOD_RESULT setStreamBufferSize(unsigned int filebuffersize, unsigned int filebuffersizetype);
    FMOD_RESULT getStreamBufferSize(unsigned int* filebuffersize, unsigned int* filebuffersizetype);
    FMOD_RESULT setSpeakerMode(int speakermode);
    FMOD_RESULT getSpeakerMode(int* speakermode);
    FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                              FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek,
                              FMOD_FILE_ASYNCREADCALLBACK userasyncread,
                              FMOD_FILE_ASYNCCANCELCALLBACK userasynccancel, int blockalign);
    FMOD_RESULT setCallback(SYSTEM_CALLBACK callback);
    FMOD_RESULT set3DRolloffCallback(CB_3D_ROLLOFFCALLBACK callback);
    FMOD_RESULT registerOutput(OUTPUT_DESCRIPTION* description, unsigned int* handle);
    // Output instances of registered plug-ins: made, put in place of the running output (with the output
    // type to report and the instance; a null instance returns to a built-in type) and released.
    FMOD_RESULT createOutputInstance(unsigned int handle, OutputInstance** instance, int* outputtype);
    FMOD_RESULT switchOutput(int outputtype, OutputInstance* instance);
    FMOD_RESULT releaseOutputInstance(OutputInstance* instance);

    FMOD_RESULT init(int maxchannels, unsigned int flags, void* extradriverdata);
    // Ends the mixing and releases what the kit made for it; the object and its settings stay for another init.
    FMOD_RESULT close();
    // Mixes what a clock-paced output is due, reports a driver-list change and delivers ended channels.
    FMOD_RESULT update();

    FMOD_RESULT getVersion(unsigned int* version);
    FMOD_RESULT getMasterChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** channelgroup);
    FMOD_RESULT createDSP(DSP_DESCRIPTION* description, DSP** dsp);
    FMOD_RESULT createDSPByType(int type, DSP** dsp);
    FMOD_RESULT playDSP(int channelid, DSP* dsp, bool paused, Channel** channel);
    // Opens a sound from a path (through the file hooks), a memory block (FMOD_OPENMEMORY_POINT) or user
    // callbacks (FMOD_OPENUSER); with FMOD_NONBLOCKING it answers at once and opens on a thread of the kit.
    FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                             Sound** sound);
    // Plays a ready sound on a voice at the sound's rate; a stream plays on one channel at a time.
    FMOD_RESULT playSound(int channelid, Sound* sound, bool paused, Channel** channel);
    FMOD_RESULT getChannelsPlaying(int* channels);
    // A 3D reverb, active, at the origin with radii 0 and 0 (heard nowhere until placed) and the room
    // switched off. The system's global "SFX Reverb" unit plays every active 3D reverb around the listener.
    FMOD_RESULT createReverb(Reverb** reverb);
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo);
    FMOD_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    FMOD_RESULT get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale);
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
    FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel, FMOD_VECTOR* forward,
                                        FMOD_VECTOR* up);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    System() = default;
    ~System() = default;
};

class ChannelGroup
{
public:
    FMOD_RESULT release();
    FMOD_RESULT getSystemObject(System** system);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    // Multiplies the rate of every channel below.
    FMOD_RESULT setPitch(float pitch);
    FMOD_RESULT getPitch(float* pitch);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    // Scales how audible the channels below count when voices are chosen; not their volume.
    FMOD_RESULT setAudibilityFactor(float factor);
    FMOD_RESULT getAudibilityFactor(float* factor);
    // Moves `group` under this one (out of its former parent).
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT getNumGroups(int* numgroups);
    FMOD_RESULT getGroup(int index, ChannelGroup** group);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    // The group's top unit, which carries its volume; DSPs added go right below it, above the unit that
    // mixes the group's channels and sub-groups.
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
    FMOD_RESULT getName(char* name, int namelen);
    FMOD_RESULT getNumChannels(int* numchannels);
    FMOD_RESULT getChannel(int index, Channel** channel);
    FMOD_RESULT stop();
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class DSP
{
public:
    // Parts the unit from the network (a channel playing it stops) and frees it.
    FMOD_RESULT release();
    FMOD_RESULT getSystemObject(System** system);
    FMOD_RESULT addInput(DSP* target, DSPConnection** connection);
    FMOD_RESULT disconnectFrom(DSP* target);
    FMOD_RESULT disconnectAll(bool inputs, bool outputs);
    // Takes the unit out of its chain, joining its inputs to its outputs.
    FMOD_RESULT remove();
    FMOD_RESULT getNumInputs(int* numinputs);
    FMOD_RESULT getNumOutputs(int* numoutputs);
    FMOD_RESULT getInput(int index, DSP** input, DSPConnection** inputconnection);
    FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** outputconnection);
    // An inactive unit is not processed and gives silence; a bypassed one passes its input on unprocessed.
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT getBypass(bool* bypass);
    FMOD_RESULT setParameter(int index, float value);
    FMOD_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen);
    FMOD_RESULT getNumParameters(int* numparams);
    FMOD_RESULT getParameterInfo(int index, char* name, char* label, char* description, int descriptionlen,
                                 float* min, float* max);
    FMOD_RESULT reset();
    FMOD_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight);
    FMOD_RESULT getType(int* type);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    DSP() = default;
    ~DSP() = default;
};

class DSPConnection
{
public:
    FMOD_RESULT getInput(DSP** input);
    FMOD_RESULT getOutput(DSP** output);
    FMOD_RESULT setMix(float volume);
    FMOD_RESULT getMix(float* volume);

protected:
    DSPConnection() = default;
    ~DSPConnection() = default;
};

// A sound: a container (the kit's sound bank) with subsounds, or one piece of sound.
class Sound
{
public:
    // Stops its channels; a container releases its subsounds; waits for a non-blocking open to end.
    FMOD_RESULT release();
    FMOD_RESULT getSystemObject(System** system);
    FMOD_RESULT getOpenState(int* openstate, unsigned int* percentbuffered, bool* starving, bool* diskbusy);
    FMOD_RESULT getNumSubSounds(int* numsubsounds);
    FMOD_RESULT getSubSound(int index, Sound** subsound);
    FMOD_RESULT getFormat(int* type, int* format, int* channels, int* bits);
    FMOD_RESULT getDefaults(float* frequency, int* priority);
    FMOD_RESULT getLength(unsigned int* length, unsigned int lengthtype);
    // The decoded data of a sample (32-bit float frames): a pointer into it for the range asked.
    FMOD_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                     unsigned int* len2);
    FMOD_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    // In PCM frames, the end included.
    FMOD_RESULT setLoopPoints(unsigned int loopstart, unsigned int loopstarttype, unsigned int loopend,
                              unsigned int loopendtype);
    FMOD_RESULT getLoopPoints(unsigned int* loopstart, unsigned int loopstarttype, unsigned int* loopend,
                              unsigned int loopendtype);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    Sound() = default;
    ~Sound() = default;
};

// A 3D reverb: a room around a point. Channels' sends enter it at full weight while the listener is within
// the minimum distance, fading linearly to nothing at the maximum distance; overlapping rooms add up.
// It lives until released or until its system is (a close keeps it).
class Reverb
{
public:
    FMOD_RESULT release();
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, float* mindistance, float* maxdistance);
    // Each processed field is held to the SFX reverb unit's range for it.
    FMOD_RESULT setProperties(const FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT getProperties(FMOD_REVERB_PROPERTIES* properties);
    // An inactive room is not processed; activating it again starts it empty.
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    Reverb() = default;
    ~Reverb() = default;
};

// A voice handle (see the top of this file); carries no data of its own.
class Channel
{
public:
    FMOD_RESULT getSystemObject(System** system);
    FMOD_RESULT stop();
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    // Playback rate in Hz; a played DSP's default is the mix rate.
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT getPan(float* pan);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    // 0 is the most important, 256 the least; 128 by default.
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT getPriority(int* priority);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel);
    FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance);
    FMOD_RESULT get3DMinMaxDistance(float* mindistance, float* maxdistance);
    // Degrees, 0 (a point) to 360 (heard from the opposite side).
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT get3DSpread(float* angle);
    // 0 pans as 2D, 1 fully by its 3D position.
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT get3DPanLevel(float* level);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    // A played sound's position; FMOD_ERR_NOTREADY while a stream cannot take it yet.
    FMOD_RESULT setPosition(unsigned int position, unsigned int postype);
    FMOD_RESULT getPosition(unsigned int* position, unsigned int postype);
    FMOD_RESULT getCurrentSound(Sound** sound);
    FMOD_RESULT setChannelGroup(ChannelGroup* channelgroup);
    FMOD_RESULT getChannelGroup(ChannelGroup** channelgroup);
    // Direct level and room send (millibels, -10000 to 1000; 0 and 0 by default: a full send).
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT setCallback(CHANNEL_CALLBACK callback);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    FMOD_RESULT isPlaying(bool* isplaying);
    // Not mixed at the moment: fewer real voices than channels wanting one, by priority and audibility.
    FMOD_RESULT isVirtual(bool* isvirtual);
    FMOD_RESULT getAudibility(float* audibility);
    FMOD_RESULT getIndex(int* index);
    FMOD_RESULT getCurrentDSP(DSP** dsp);
    // The channel's top unit (its gains and panning); DSPs added go right below it, above its source.
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);

private:
    Channel() = delete;
};
} // namespace FMOD

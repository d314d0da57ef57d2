#pragma once
// The fixed texts of script logging, in one place: how a script stack frame is written, the markers by which
// the runtime's own frame lines are recognised and rewritten, and the texts of the logger, the exception
// extraction and the assertions. A formatted frame reads
//     "Namespace.Type:Method (ParamType,ParamType) (at file:line)\n"
// and the runtime's frame lines ("  at Namespace.Type:Method (ParamType) [0x00000] in file:line", see
// Tarvik/StackTrace.h) post-process into the same form.

namespace ZorvaEngine::LogTexts
{
// Frames.
inline constexpr const char* kNamespaceSeparator = ".";
inline constexpr const char* kMemberSeparator = ":";     // between type and method, and between file and line
inline constexpr const char* kParametersOpen = " (";     // before the parameter types
inline constexpr const char* kParameterSeparator = ",";  // between parameter types
inline constexpr const char* kClose = ")";               // after the parameter types and after the location
inline constexpr const char* kLocationPrefix = " (at ";  // before the file name
inline constexpr const char* kLineEnd = "\n";            // ends each frame line

// Paths are compared and shown with forward slashes.
inline constexpr const char* kPathReplaceFrom = "\\";
inline constexpr const char* kPathReplaceTo = "/";

// Frames of the logging path itself carry no location.
inline constexpr const char* kEngineNamespace = "ZorvaEngine";
inline constexpr const char* kLoggingTypes[3] = {"Debug", "Logger", "DebugLogHandler"};
inline constexpr const char* kAssertionsNamespace = "ZorvaEngine.Assertions";
inline constexpr const char* kAssertionType = "Assert";
inline constexpr const char* kPrintType = "MonoBehaviour";
inline constexpr const char* kPrintMethod = "print";

// Lines of the runtime's own frames, tested in this order.
inline constexpr const char* kSystemFramePrefixes[5] = {"System.", "Mono.", "Tarvik.", "at System.", "at Tarvik."};

// Post-processing markers.
inline constexpr const char* kSkippedLinePrefix = "(wrapper ";                          // skipped lines
inline constexpr const char* kStopLinePrefix = "ZorvaEngine.SetupCoroutine";            // frames below: engine plumbing
inline constexpr const char* kSystemFrameCut = " (";                                    // a system frame loses its parameters
inline constexpr const char* kSkippedLineMarkers[3] = {"System.Diagnostics.StackTrace:", // lines that name these
                                                       "ZorvaEngine.StackTraceUtility:",
                                                       "System.Environment:get_StackTrace"};
inline constexpr const char* kBracketLineOpen = "[";                                    // "[...]" lines are dropped
inline constexpr const char* kBracketClose = "]";
inline constexpr const char* kRuntimeFramePrefix = "at ";                               // 3 characters
inline constexpr const char* kOffsetOpen = "[0x";                                       // "[0x00000]" is removed
inline constexpr const char* kRemovedText = "(wrapper managed-to-native) ";
inline constexpr const char* kRuntimeLocation = "  in ";                                // 5 characters, after the offset went

// Exceptions.
inline constexpr const char* kExceptionMessageSeparator = ": ";
inline constexpr const char* kRethrowPrefix = "Rethrow as ";
inline constexpr const char* kNullExceptionObject = "ExtractStringFromExceptionInternal called with null exception";
inline constexpr const char* kNotAnException = "ExtractStringFromExceptionInternal called with an object that is not an exception";
inline constexpr const char* kExceptionParameter = "exception";

// Logger.
inline constexpr const char* kNullMessage = "Null";
inline constexpr const char* kMessageFormat = "{0}";
inline constexpr const char* kTaggedMessageFormat = "{0}: {1}";

// Assertions.
inline constexpr const char* kAssertionFailed = "Assertion failed";
inline constexpr const char* kAssertionLead = "Assertion failure.";
inline constexpr const char* kAssertionMessageFormat = "{0} {1}";
inline constexpr const char* kAssertionExpectedFormat = "{0}{1}{2} {3}";
inline constexpr const char* kAssertionExpectedLabel = "Expected:";
inline constexpr const char* kEqualityWordFormat = "Values are {0}.";
inline constexpr const char* kEqualityWords[2] = {"equal", "not equal"};      // [expectEqual]
inline constexpr const char* kEqualityComparisonFormat = "{1} {2} {0}";       // expected, symbol, actual
inline constexpr const char* kEqualitySymbols[2] = {"!=", "=="};             // [expectEqual]
} // namespace ZorvaEngine::LogTexts

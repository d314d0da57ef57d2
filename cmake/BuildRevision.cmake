# Writes OUTPUT, the source of BuildRevision(): the revision of the sources in SOURCE_DIR that a build is made
# from. It is ZORVA_REVISION from the environment when that is set (a build from an archive can name its
# revision), else the commit git names for SOURCE_DIR (a clone, a worktree or a CI checkout), else empty. The
# file is rewritten only when the revision changes, so that a build of the same commit compiles nothing again.
cmake_minimum_required(VERSION 3.25)

set(revision "$ENV{ZORVA_REVISION}")
if(revision STREQUAL "")
  find_program(git_program git)
  if(git_program)
    execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
      OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
      set(revision "")
    endif()
  endif()
endif()
# Only a revision's own characters reach the source.
string(REGEX REPLACE "[^0-9A-Za-z._-]" "" revision "${revision}")

set(text "// Written by cmake/BuildRevision.cmake: the revision this build was made from.\n")
string(APPEND text "#include \"Runtime/Utilities/BuildRevision.h\"\n\n")
string(APPEND text "const char* BuildRevision()\n{\n    return \"${revision}\";\n}\n")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()

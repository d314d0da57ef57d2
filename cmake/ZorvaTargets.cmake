# Target helpers. Sources are found by folder so that a new file needs no edit here:
#   - a layer library takes every .cpp/.c under its folders, except Tests/ folders;
#   - every folder named Tests (but the root Tests/Support and Tests/Fuzz) becomes one GoogleTest
#     program named after its path, registered with CTest as one test named after its folder;
#   - every Tools/<name>/ folder becomes the program zorva-<name>, but those of ZORVA_TOOL_LAYERS;
#   - every bench/<name>.cpp becomes the benchmark program bench/<name>;
#   - every Tests/Fuzz/<name>.cpp becomes the libFuzzer program fuzz_<name> (ZORVA_FUZZ only);
#   - Tests/Corruption becomes zorva-play-corruptions, run by CTest on a few fixed seeds.

# The code the tools ship that other programs use as well: the data writers and the built-in meshes
# (Tools/DataWriters, with the navigation tile builder whose floors the navigation sample and the tests share),
# which write the player data and the tests' fixtures, the board-play tool's headless board driver, which the
# game's tests run, the WebM clip writer of the video tests and the GI data writer, whose files the GI tests read.
# Built once into zorva_tool_code; a program takes only what it calls.
file(GLOB ZORVA_TOOL_CODE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Tools/DataWriters/*.cpp)
list(APPEND ZORVA_TOOL_CODE_SOURCES ${PROJECT_SOURCE_DIR}/Tools/board-play/BoardDriver.cpp
  ${PROJECT_SOURCE_DIR}/Tools/board-play/TurnFlowResponders.cpp
  ${PROJECT_SOURCE_DIR}/Tools/make-webm/WebmClipWriter.cpp
  ${PROJECT_SOURCE_DIR}/Tools/build-player-data/GIDataSource.cpp)

# Tools folders that are code linked into every program as a layer of its own (CMakeLists.txt), not programs: the
# engine's own XR provider plug-in, which the tests and the player load through its manifest.
set(ZORVA_TOOL_LAYERS XRTestPlugin)

# UBSan's type check of every virtual call doubled a test unit's compile time; the layers, where the engine's own
# calls are made, keep it. Every other check stays on the tests' and benchmarks' code, as engine templates they
# instantiate may be the copies that run.
set(ZORVA_TEST_CODE_OPTIONS "")
if(ZORVA_SANITIZE MATCHES "undefined")
  set(ZORVA_TEST_CODE_OPTIONS -fno-sanitize=vptr)
endif()
# The fuzz configuration builds the tests and benchmarks with clang as well. They are not fuzzed, so they carry no
# coverage counters, and clang cannot lay out their coroutine frames with the function-type checks (as the layers'
# coroutine units, CMakeLists.txt).
if(ZORVA_FUZZ)
  list(APPEND ZORVA_TEST_CODE_OPTIONS -fno-sanitize-coverage=inline-8bit-counters,pc-table -fno-sanitize=function)
endif()

set(ZORVA_SOURCE_ROOTS Runtime Modules artifacts External Platform Classes PlatformDependent ScriptAPI packages game Tools
  bench)

function(zorva_sources out)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(result "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    foreach(f IN LISTS found)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
      if(rel MATCHES "(^|/)Tests/" OR rel IN_LIST ARG_EXCLUDE)
        continue()
      endif()
      list(APPEND result ${f})
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Compiles a layer's C++ sources several to a unit: the files of one area (the first two folders of their
# path, e.g. Runtime/GfxDevice) are joined in path order until a unit holds about 128 KB of source, since the
# engine's headers, not its own lines, were most of each unit's time. A file with compile options of its own
# stays alone, and so does a file of ZORVA_UNBATCHED_SOURCES. The rule this asks of every file in a batched layer: a file-private name (static, or in an
# anonymous namespace) must not repeat in another file of the same area, and must not hide a name that a
# header of the area declares. A repeat fails the build as a redefinition or an ambiguity; an overload of
# another file's private function would not, so give each file's helpers names of their own.
# Files whose unit alone takes about 10 s of CPU or more in the test configuration (heavy template
# instantiation) stay alone, so that no unit passes the 20 s limit; `./zorva build` names a unit that does.
set(ZORVA_BATCH_BYTES 128000)
set(ZORVA_UNBATCHED_SOURCES Runtime/GfxDevice/threaded/GfxDeviceWorker.cpp Runtime/GfxDevice/threaded/GfxDeviceClient.cpp
  Runtime/Serialize/PersistentManager.cpp Runtime/Mono/SerializationBackend_DirectMemoryAccess/SafeBinaryReadTraits.cpp
  artifacts/iOS/codegenerator/CoreScriptingClassProxies.cpp)
function(zorva_batch_layer_sources out name)
  set(result "")
  set(groups "")
  foreach(f IN LISTS ARGN)
    get_source_file_property(own_options ${f} COMPILE_OPTIONS)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
    if(NOT f MATCHES "\\.cpp$" OR own_options OR rel IN_LIST ZORVA_UNBATCHED_SOURCES)
      list(APPEND result ${f})
      continue()
    endif()
    string(REGEX MATCH "^[^/]+(/[^/]+)?" area ${rel})
    string(REPLACE "/" "_" group ${area})
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
      set(files_${group} "")
    endif()
    list(APPEND files_${group} ${f})
  endforeach()
  foreach(group IN LISTS groups)
    list(SORT files_${group})
    set(batch "")
    set(bytes 0)
    set(index 0)
    foreach(f IN LISTS files_${group})
      file(SIZE ${f} size)
      math(EXPR filled "${bytes} + ${size} / 2")
      if(bytes GREATER 0 AND filled GREATER ${ZORVA_BATCH_BYTES})
        set(file ${CMAKE_BINARY_DIR}/batches/${name}/${group}_${index}.cpp)
        file(CONFIGURE OUTPUT ${file} CONTENT "${batch}")
        list(APPEND result ${file})
        set(batch "")
        set(bytes 0)
        math(EXPR index "${index} + 1")
      endif()
      string(APPEND batch "#include \"${f}\"\n")
      math(EXPR bytes "${bytes} + ${size}")
    endforeach()
    set(file ${CMAKE_BINARY_DIR}/batches/${name}/${group}_${index}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${batch}")
    list(APPEND result ${file})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

macro(zorva_layer name)
  zorva_sources(_zorva_srcs ${ARGN})
  if(_zorva_srcs AND ZORVA_BATCH_LAYERS AND "${name}" IN_LIST ZORVA_BATCHED_LAYERS)
    zorva_batch_layer_sources(_zorva_srcs ${name} ${_zorva_srcs})
  endif()
  if(_zorva_srcs)
    if(ZORVA_SHARED_LAYERS)
      add_library(${name} OBJECT ${_zorva_srcs})
      set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    else()
      add_library(${name} STATIC ${_zorva_srcs})
    endif()
    if(ZORVA_BATCH_LAYERS AND "${name}" IN_LIST ZORVA_BATCHED_LAYERS)
      # A type of one file's anonymous namespace, used by another included file, is no fault here.
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    list(APPEND ZORVA_LAYERS ${name})
  endif()
endmacro()

# With shared layers every layer's objects go into one library, libzorva.so: a test program then links
# only its own objects against it, which keeps thirty-odd links cheap. A shared library keeps every
# object, so start-up registration in static constructors runs as it does in the static player.
function(zorva_finish_layers)
  if(ZORVA_SHARED_LAYERS AND ZORVA_LAYERS)
    add_library(zorva SHARED)
    target_link_libraries(zorva PUBLIC ${ZORVA_LAYERS})
    # The engine links with the platform stand-ins alone, without the shell and the scripts: it reaches the
    # shell only through the tables the shell fills at start-up. A direct call into the shell fails this link
    # (checked by the test configuration; the fuzz configuration spares the disk).
    if(TARGET zorva_engine AND TARGET zorva_tarvik AND TARGET zorva_ios AND NOT ZORVA_FUZZ)
      add_library(zorva_engine_alone SHARED)
      target_link_libraries(zorva_engine_alone PRIVATE zorva_engine zorva_tarvik zorva_ios)
      target_link_options(zorva_engine_alone PRIVATE LINKER:--no-undefined)
    endif()
  endif()
endfunction()

# Links every layer whole, so that objects reached only through static registration stay.
function(zorva_link_layers target)
  if(ZORVA_SHARED_LAYERS AND ZORVA_LAYERS)
    target_link_libraries(${target} PRIVATE zorva)
  elseif(ZORVA_LAYERS)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ZORVA_LAYERS}>")
    # The shell finds the Metal layer's default device with dlsym in the program's own symbols.
    target_link_options(${target} PRIVATE LINKER:--export-dynamic-symbol=MTLCreateSystemDefaultDevice)
  else()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/Platform)
  endif()
  target_link_libraries(${target} PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

# The programs a user starts (the player and the tools) are linked for a short start where the layers are linked
# statically and nothing is sanitized (the release tree); Tools/link-cost/ measures what each part saves.
#  - The loader looks every symbol reference up through the shared objects in the order they are needed. The C++
#    libraries' references to their own symbols (vtables, typeinfo) are most of those look-ups, so they come
#    first (ZORVA_START_LIBRARIES, in the order they had among themselves and after the program itself, so that
#    every symbol binds where it did: compare LD_DEBUG=bindings).
#  - The static constructors (.text.startup) and the code compiled as cold (.text.unlikely) stay out of .text, so
#    that start-up code shares pages and the hot code is denser.
#  - Relative relocations packed (DT_RELR): the loader reads about 16 KB instead of 2 MB of them. glibc takes
#    them only from a program that requires GLIBC_ABI_DT_RELR, which GNU ld writes and this mold does not, so
#    these few programs link with GNU ld (a few seconds more each); the others keep mold.
function(zorva_start_link target)
  if(ZORVA_SHARED_LAYERS OR ZORVA_SANITIZE OR ZORVA_FUZZ)
    return()
  endif()
  if(ZORVA_START_LIBRARIES)
    list(JOIN ZORVA_START_LIBRARIES " " first)
    target_link_options(${target} PRIVATE "SHELL:-Wl,--push-state,--no-as-needed ${first} -Wl,--pop-state")
  endif()
  # GNU ld's own script already places those sections apart; mold needs to be asked.
  if(ZORVA_GNU_LD)
    target_link_options(${target} PRIVATE -fuse-ld=bfd LINKER:-z,pack-relative-relocs)
  else()
    target_link_options(${target} PRIVATE LINKER:-z,keep-text-section-prefix)
  endif()
endfunction()

# The layers are linked whole into each program that links this; linking them here as well would define every
# engine symbol twice.
function(zorva_add_tool_code)
  add_library(zorva_tool_code STATIC ${ZORVA_TOOL_CODE_SOURCES})
  target_include_directories(zorva_tool_code PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/Platform)
  # The fuzz targets' shared library takes it whole (see zorva_add_fuzzers).
  if(ZORVA_FUZZ)
    set_target_properties(zorva_tool_code PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
endfunction()

function(zorva_add_tools)
  zorva_add_tool_code()
  file(GLOB tool_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/Tools/*)
  foreach(dir IN LISTS tool_dirs)
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(name ${dir} NAME)
    if(name IN_LIST ZORVA_TOOL_LAYERS)
      continue()
    endif()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "/Tests/")
    list(REMOVE_ITEM srcs ${ZORVA_TOOL_CODE_SOURCES})
    if(srcs)
      get_filename_component(name ${dir} NAME)
      # The player-data builder's code, all but its main, is compiled once for the tool, its tests and the
      # benchmarks that write the sample player data. The test configuration compiles it as it does the engine
      # layer: several files to a unit, over the engine's precompiled core headers.
      if(name STREQUAL "build-player-data")
        set(builder_srcs ${srcs})
        list(FILTER builder_srcs EXCLUDE REGEX "/main\\.cpp$")
        list(FILTER srcs INCLUDE REGEX "/main\\.cpp$")
        if(ZORVA_BATCH_LAYERS)
          # Each sample's source brings its scene's constants in by a file-scope using-directive, and the scenes
          # share names (kX, kBackground): the builder keeps units small enough that those files stay apart.
          set(ZORVA_TEST_BATCH_BYTES 144000)
          set(ZORVA_TEST_BATCH_FILES 24)
          zorva_batch_sources(builder_srcs zorva_player_data_builder ${builder_srcs})
        endif()
        add_library(zorva_player_data_builder OBJECT ${builder_srcs})
        if(ZORVA_FUZZ)
          set_target_properties(zorva_player_data_builder PROPERTIES POSITION_INDEPENDENT_CODE ON)
        endif()
        target_link_libraries(zorva_player_data_builder PRIVATE zorva_tool_code)
        zorva_link_layers(zorva_player_data_builder)
        if(ZORVA_BATCH_LAYERS)
          target_compile_options(zorva_player_data_builder PRIVATE -Wno-subobject-linkage)
          set(headers ${zorva_std_pch})
          foreach(header IN LISTS zorva_layer_pch_zorva_engine)
            list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/${header}>")
          endforeach()
          target_precompile_headers(zorva_player_data_builder PRIVATE ${headers})
        endif()
        list(APPEND srcs $<TARGET_OBJECTS:zorva_player_data_builder>)
      endif()
      add_executable(zorva-${name} ${srcs})
      target_link_libraries(zorva-${name} PRIVATE zorva_tool_code)
      zorva_link_layers(zorva-${name})
      zorva_start_link(zorva-${name})
      # The board-play tool reads the game's economy from the content folder.
      if(name STREQUAL "board-play")
        target_compile_definitions(zorva-${name} PRIVATE ZORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
      endif()
    endif()
  endforeach()
endfunction()

# Compiles a test program's sources several to a unit: the test macros expand into the same templates in
# every file, and one unit instantiates them once. A unit takes files in path order until it holds about
# ZORVA_TEST_BATCH_BYTES of source (ZORVA_TEST_BATCH_FILES at most), so that no unit passes the 20 s limit; a larger file
# stays alone. A batch file is rewritten only when its list changes.
set(ZORVA_TEST_BATCH_BYTES 192000)
set(ZORVA_TEST_BATCH_FILES 32)
function(zorva_batch_sources out name)
  set(result "")
  set(batch "")
  set(count 0)
  set(bytes 0)
  set(index 0)
  foreach(f IN LISTS ARGN)
    file(SIZE ${f} size)
    math(EXPR filled "${bytes} + ${size}")
    if(count GREATER 0 AND (count EQUAL ${ZORVA_TEST_BATCH_FILES} OR filled GREATER ${ZORVA_TEST_BATCH_BYTES}))
      set(file ${CMAKE_BINARY_DIR}/batches/${name}_${index}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${batch}")
      list(APPEND result ${file})
      set(batch "")
      set(count 0)
      set(bytes 0)
      math(EXPR index "${index} + 1")
    endif()
    string(APPEND batch "#include \"${f}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR bytes "${bytes} + ${size}")
  endforeach()
  if(count GREATER 0)
    set(file ${CMAKE_BINARY_DIR}/batches/${name}_${index}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${batch}")
    list(APPEND result ${file})
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(zorva_add_tests)

  file(GLOB support_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Tests/Support/*.cpp)
  set(test_main "")
  foreach(f IN LISTS support_srcs)
    if(f MATCHES "/TestMain\\.cpp$")
      set(test_main ${f})
    endif()
  endforeach()
  list(FILTER support_srcs EXCLUDE REGEX "/TestMain\\.cpp$")

  if(support_srcs)
    add_library(zorva_test_support STATIC ${support_srcs})
    # The layers are linked whole into each test program; linking them here as well would define every
    # engine symbol twice.
    target_include_directories(zorva_test_support PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/Platform)
    target_link_libraries(zorva_test_support PUBLIC zorva_tool_code GTest::gtest GTest::gmock)
    # The loopback server's HTTPS and the fixture certificate.
    if(TARGET PkgConfig::OPENSSL)
      target_link_libraries(zorva_test_support PUBLIC PkgConfig::OPENSSL)
    endif()
    target_compile_definitions(zorva_test_support PUBLIC ZORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # One precompiled GoogleTest for every test program: they share these flags exactly. The standard and core
    # headers that the engine layer precompiles come after it (see CMakeLists.txt): the engine's Assert macro
    # would rewrite GoogleMock's function of that name.
    set(headers <gtest/gtest.h> <gmock/gmock.h> ${zorva_std_pch})
    foreach(header IN LISTS zorva_layer_pch_zorva_engine)
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/${header}>")
    endforeach()
    target_precompile_headers(zorva_test_support PRIVATE ${headers})
    # The test programs share these flags through the precompiled header.
    target_compile_options(zorva_test_support PRIVATE ${ZORVA_TEST_CODE_OPTIONS})
  endif()

  set(test_dirs "")
  foreach(root IN LISTS ZORVA_SOURCE_ROOTS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${root}/*.cpp)
    list(APPEND test_srcs ${found})
  endforeach()
  list(FILTER test_srcs INCLUDE REGEX "/Tests/[^/]+\\.cpp$")
  foreach(f IN LISTS test_srcs)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
    get_filename_component(d ${rel} DIRECTORY)
    list(APPEND test_dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES test_dirs)

  foreach(d IN LISTS test_dirs)
    file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${d}/*.cpp)
    string(REGEX REPLACE "/Tests$" "" area ${d})
    string(REPLACE "/" "_" name "test_${area}")
    set(own_main FALSE)
    foreach(f IN LISTS srcs)
      if(f MATCHES "/TestMain\\.cpp$")
        set(own_main TRUE)
      endif()
    endforeach()
    if(NOT own_main AND test_main)
      list(APPEND srcs ${test_main})
    endif()
    # A tool's tests build with the tool's own sources, all but its main; the player-data builder's tests take
    # the objects compiled for the tool.
    set(tool_objects "")
    if(area STREQUAL "Tools/build-player-data" AND TARGET zorva_player_data_builder)
      set(tool_objects $<TARGET_OBJECTS:zorva_player_data_builder>)
    elseif(area MATCHES "^Tools/")
      file(GLOB tool_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${area}/*.cpp)
      list(FILTER tool_srcs EXCLUDE REGEX "/main\\.cpp$")
      list(REMOVE_ITEM tool_srcs ${ZORVA_TOOL_CODE_SOURCES})
      list(APPEND srcs ${tool_srcs})
    endif()
    zorva_batch_sources(batched ${name} ${srcs})
    list(APPEND batched ${tool_objects})
    add_executable(${name} ${batched})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(TARGET zorva_test_support)
      target_precompile_headers(${name} REUSE_FROM zorva_test_support)
    endif()
    # A batch includes its test files, so GCC takes a fixture in a file's anonymous namespace for
    # one declared in a header (clang, in the fuzz configuration, has no such warning).
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage> ${ZORVA_TEST_CODE_OPTIONS})
    zorva_link_layers(${name})
    if(TARGET zorva_test_support)
      target_link_libraries(${name} PRIVATE zorva_test_support)
    endif()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
    # Test programs link many at a time, beside compiles: mold's threads would only contend for the same cores.
    if(ZORVA_MOLD)
      target_link_options(${name} PRIVATE LINKER:--no-threads)
    endif()
    if(NOT own_main AND NOT test_main)
      target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    # Programs whose tests start threads (job queues, the background queue, loopback servers, the event upload's
    # workers against the loopback backend and the GI manager's kit workers included) are labelled
    # "<area>:threaded": `ctest -L threaded` (the ThreadSanitizer run) picks them. One label per program, since test discovery splits label lists.
    set(label ${area})
    foreach(f IN LISTS srcs)
      file(STRINGS ${f} starts_threads REGEX "std::thread|Thread::Run|\\.Run\\(|JobQueue::CreateGlobal|GlobalJobQueueScope|CreateJobSystem|CreateBackgroundJobQueue|LoopbackBackendServer|LoopbackHttpServer|EnlightenRuntimeManager\\(" LIMIT_COUNT 1)
      if(starts_threads)
        set(label ${area}:threaded)
        break()
      endif()
    endforeach()
    # One CTest test per program: a process per test case spent more time starting the sanitizer
    # runtimes and the engine library than running tests. Pick cases with --gtest_filter.
    zorva_split_count(parts ${area})
    if(parts GREATER 1)
      zorva_add_split_test(${area} ${name} ${label} ${parts} ${srcs})
    else()
      add_test(NAME ${area} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${area} PROPERTIES LABELS ${label})
    endif()
  endforeach()
endfunction()

# Test programs that ran over 60 s on an 8-core machine (so over 2 minutes on 2 cores) run as several CTest
# tests of whole test suites each, which CTest runs side by side: "<area>/1" to "<area>/N". Add a program
# here, with its number of parts, when it passes 60 s.
set(ZORVA_SPLIT_TESTS "Tools/build-player-data=108" "Tools/board-play=4" "game=4" "Runtime/GfxDevice/opengles=2")
# Single cases that take most of a minute: each counts as two parts' shares, so that it shares its part with
# nothing else.
set(ZORVA_SPLIT_HEAVY_CASES "LevelFeaturePlayTest.EverySampleLevelPlayedByTheHintEndsWonOrLostAndOneSeedGivesOneTrace"
  "TraceReplayTest.TheSampleLevelsPlayTheirRecordedGames" "TraceReplayTest.TheFirstFeatureLevelsPlayTheirRecordedGames"
  "TraceReplayTest.TheOtherFeatureLevelsPlayTheirRecordedGames"
  "GameRunTest.Level3sQuestShowsItsOpeningMessagesInTheOverlayOneTapAtATimeAndRecordsItself"
  "GameRunTest.TheConsentWindowGatesTheFirstStartItsSettingsLinkOpensThePageAndAcceptGoesOnToTheMenu"
  "GameRunTest.TheBarrierDrawsOverItsRowUntilAMatchBreaksItAndTheStruckEnemyAndCounterShowWhatTheyHaveLeft"
  "GameRunTest.TheChapterMapShowsTheWonLevelsAndTheMarkerAndItsLevelPopupStartsTheBattle"
  "GameRunTest.TheBossStandsOverItsFourCellsAndTheLineThatStrikesItsPartsShowsOnItsOwnBar"
  "ReadmeCommandTest.TheReadmesSampleCommandsShowTheBattleAndTheShowcaseFromEmptyPlayerFolders"
  "LevelOneWonRunTest.TheLoopInOneSittingLeadsToLevelTwoWhoseBoardDrawsAndTakesAMoveEachTimeItIsStarted"
  "LevelOneWonRunTest.TheLoopInOneSittingInAWindowShowsLevelTwosBoardInTheWindowEachTimeItIsStarted"
  "PlayerRunTest.TheTerrainSamplesWindTreeSwaysAndItsGrassGrowsTheSameWayInEveryRun")
# Suites whose every case is heavy (each plays the player for many frames): "<suite>=<weight>" counts each
# case as that many, so that the suite is cut into runs spread over the parts.
set(ZORVA_SPLIT_WEIGHTED_SUITES "GameRunTest=8" "DocumentedCommandTest=16" "MetalPlayerRunTest=8")

function(zorva_split_weight out suite)
  set(weight 1)
  foreach(entry IN LISTS ZORVA_SPLIT_WEIGHTED_SUITES)
    if(entry MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
      set(weight ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} ${weight} PARENT_SCOPE)
endfunction()

function(zorva_split_count out area)
  set(count 1)
  foreach(entry IN LISTS ZORVA_SPLIT_TESTS)
    if(entry MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL area)
      set(count ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# A suite's cases stay in one process and in their order, unless the suite alone holds more than a part's
# share of the cases: then it is cut into runs of consecutive cases. Pieces are dealt to the parts by their
# number of cases, the largest first to the lightest part; the last part runs every case the others do not,
# so a case that the scan misses still runs once.
function(zorva_add_split_test area program label parts)
  set(suites "")
  set(total 0)
  foreach(f IN LISTS ARGN)
    file(STRINGS ${f} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[A-Z_]+\\( *([A-Za-z0-9_]+) *, *([A-Za-z0-9_]+)")
        continue()
      endif()
      set(suite ${CMAKE_MATCH_1})
      if(NOT suite IN_LIST suites)
        list(APPEND suites ${suite})
        set(cases_${suite} "")
      endif()
      list(APPEND cases_${suite} ${CMAKE_MATCH_2})
      zorva_split_weight(weight ${suite})
      math(EXPR total "${total} + ${weight}")
    endforeach()
  endforeach()
  math(EXPR share "(${total} + ${parts} - 1) / ${parts}")
  # Pieces as "<padded size>:<index>", with their filters in piece_<index>.
  set(pieces "")
  set(index 0)
  foreach(suite IN LISTS suites)
    set(light "")
    foreach(case IN LISTS cases_${suite})
      if("${suite}.${case}" IN_LIST ZORVA_SPLIT_HEAVY_CASES)
        math(EXPR key "100000 - 2 * ${share}")
        list(APPEND pieces "${key}:${index}")
        set(piece_${index} ":${suite}.${case}:*/${suite}.${case}/*:${suite}/*.${case}")
        math(EXPR index "${index} + 1")
      else()
        list(APPEND light ${case})
      endif()
    endforeach()
    list(LENGTH cases_${suite} all)
    list(LENGTH light count)
    set(cases_${suite} ${light})
    if(count EQUAL 0)
      continue()
    endif()
    zorva_split_weight(weight ${suite})
    # A suite with a heavy case names its other cases one by one.
    math(EXPR weighted "${count} * ${weight}")
    if(weighted GREATER share OR count LESS all)
      set(run "")
      set(size 0)
      foreach(case IN LISTS cases_${suite})
        string(APPEND run ":${suite}.${case}:*/${suite}.${case}/*:${suite}/*.${case}")
        math(EXPR size "${size} + ${weight}")
        if(NOT size LESS share)
          math(EXPR key "100000 - ${size}")
          list(APPEND pieces "${key}:${index}")
          set(piece_${index} "${run}")
          math(EXPR index "${index} + 1")
          set(run "")
          set(size 0)
        endif()
      endforeach()
      if(size GREATER 0)
        math(EXPR key "100000 - ${size}")
        list(APPEND pieces "${key}:${index}")
        set(piece_${index} "${run}")
        math(EXPR index "${index} + 1")
      endif()
    else()
      math(EXPR key "100000 - ${weighted}")
      list(APPEND pieces "${key}:${index}")
      set(piece_${index} ":${suite}.*:*/${suite}.*:${suite}/*")
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  list(SORT pieces)
  math(EXPR last "${parts} - 1")
  foreach(i RANGE ${last})
    set(load_${i} 0)
    set(filter_${i} "")
  endforeach()
  set(others "")
  foreach(entry IN LISTS pieces)
    string(REGEX MATCH "^([0-9]+):([0-9]+)$" _ ${entry})
    math(EXPR size "100000 - ${CMAKE_MATCH_1}")
    set(piece ${CMAKE_MATCH_2})
    set(best 0)
    foreach(i RANGE ${last})
      if(load_${i} LESS load_${best})
        set(best ${i})
      endif()
    endforeach()
    math(EXPR load_${best} "${load_${best}} + ${size}")
    if(best LESS last)
      string(APPEND filter_${best} "${piece_${piece}}")
      string(APPEND others "${piece_${piece}}")
    endif()
  endforeach()
  foreach(i RANGE ${last})
    math(EXPR number "${i} + 1")
    if(i LESS last)
      if(NOT filter_${i})
        continue()
      endif()
      string(SUBSTRING "${filter_${i}}" 1 -1 filter)
    else()
      set(filter "*")
      if(others)
        string(SUBSTRING "${others}" 1 -1 excluded)
        set(filter "*-${excluded}")
      endif()
    endif()
    add_test(NAME ${area}/${number} COMMAND ${program} --gtest_filter=${filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    # The parts of a split program are the suite's longest tests: a CTest without times of its own (a fresh
    # clone) starts them first, so that the short ones fill the end of the run instead of one long part.
    set_tests_properties(${area}/${number} PROPERTIES LABELS ${label} COST 100)
  endforeach()
endfunction()

# Every benchmark is also a CTest test (label "bench") that runs it once, briefly: one iteration of each
# benchmark, as few as still run both sides of each pair (ZORVA_BENCH_BRIEF tells the few long ones to do less in
# it); the program fails when a check of what its sides did fails (bench/BenchmarkMain.h). The test configuration
# runs them with its other tests.
set(ZORVA_BENCH_BRIEF_ARGS --benchmark_min_time=0 --benchmark_repetitions=1)

# What every benchmark program compiles and links with.
function(zorva_bench_flags target)
  target_link_libraries(${target} PRIVATE zorva_tool_code)
  zorva_link_layers(${target})
  target_link_libraries(${target} PRIVATE benchmark::benchmark)
  # Benchmarks that build sample data read the content sources.
  target_compile_definitions(${target} PRIVATE ZORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # As in the test programs (UBSan's type check of every virtual call would also name the physics kit's classes,
  # whose type information only the kit's own library holds).
  target_compile_options(${target} PRIVATE ${ZORVA_TEST_CODE_OPTIONS})
  # In the test configuration every benchmark takes the test support, so that all share the precompiled
  # header's flags.
  if(ZORVA_SHARED_LAYERS AND TARGET zorva_test_support)
    target_link_libraries(${target} PRIVATE zorva_test_support)
  endif()
endfunction()

# The CTest test that runs benchmark file <name> once, briefly, through <program>.
function(zorva_add_bench_test name program)
  add_test(NAME bench/${name} COMMAND ${program} ${ZORVA_BENCH_BRIEF_ARGS} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # A benchmark keeps what it builds for the whole process and never tears the engine down, so its leaks are
  # not looked for; every other finding of the sanitizers fails it (the options after the tests' own win).
  set_tests_properties(bench/${name} PROPERTIES LABELS bench
    ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0;ZORVA_BENCH_BRIEF=set:1")
endfunction()

function(zorva_add_benchmarks)
  if(NOT benchmark_FOUND)
    return()
  endif()
  # The test configuration compiles the benchmarks with one precompiled header of what they all include (the
  # benchmark library, the standard containers and the check), made once with the flags they share: about a
  # third of each unit's time there.
  set(bench_pch FALSE)
  if(ZORVA_SHARED_LAYERS AND TARGET zorva_test_support)
    set(bench_pch TRUE)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/BenchmarkHeaders.cpp CONTENT "")
    add_library(zorva_bench_headers OBJECT ${CMAKE_BINARY_DIR}/generated/BenchmarkHeaders.cpp)
    zorva_bench_flags(zorva_bench_headers)
    target_precompile_headers(zorva_bench_headers PRIVATE <benchmark/benchmark.h> <algorithm> <functional> <map>
      <memory> <string> <vector> ${PROJECT_SOURCE_DIR}/bench/BenchmarkMain.h)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  # The test configuration links every benchmark file into one program, bench/benchmarks, which runs the file its
  # name names (bench/Programs/BenchmarkPrograms.cpp): bench/<name> is a link to it. One link instead of one a file
  # is most of what building them cost there. It takes what any of the files needs.
  if(bench_pch)
    target_compile_definitions(zorva_bench_headers PRIVATE ZORVA_BENCH_LINKED)
    set(names "")
    set(links "")
    foreach(f IN LISTS srcs)
      get_filename_component(name ${f} NAME_WE)
      list(APPEND names ${name})
      list(APPEND links COMMAND ${CMAKE_COMMAND} -E create_symlink benchmarks ${CMAKE_BINARY_DIR}/bench/${name})
    endforeach()
    add_executable(bench_programs ${PROJECT_SOURCE_DIR}/bench/Programs/BenchmarkPrograms.cpp ${srcs})
    if(TARGET zorva_player_data_builder)
      target_sources(bench_programs PRIVATE $<TARGET_OBJECTS:zorva_player_data_builder>)
    endif()
    set_target_properties(bench_programs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
      OUTPUT_NAME benchmarks)
    zorva_bench_flags(bench_programs)
    target_compile_definitions(bench_programs PRIVATE ZORVA_BENCH_LINKED)
    target_precompile_headers(bench_programs REUSE_FROM zorva_bench_headers)
    if(TARGET ZLIB::ZLIB)
      target_link_libraries(bench_programs PRIVATE ZLIB::ZLIB)
    endif()
    add_custom_command(TARGET bench_programs POST_BUILD ${links} VERBATIM)
    foreach(name IN LISTS names)
      zorva_add_bench_test(${name} ${CMAKE_BINARY_DIR}/bench/${name})
    endforeach()
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  foreach(f IN LISTS srcs)
    get_filename_component(name ${f} NAME_WE)
    # Benchmarks that play the sample player data build it with the data builder's own code, as the fuzzers do
    # (the tool's objects). The GI data writer is tool code already: a target that includes only it needs no builder.
    file(STRINGS ${f} uses_builder REGEX "Tools/build-player-data/")
    list(FILTER uses_builder EXCLUDE REGEX "Tools/build-player-data/GIDataSource\\.h")
    if(uses_builder AND TARGET zorva_player_data_builder)
      add_executable(bench_${name} ${f} $<TARGET_OBJECTS:zorva_player_data_builder>)
    else()
      add_executable(bench_${name} ${f})
    endif()
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
      OUTPUT_NAME ${name})
    zorva_bench_flags(bench_${name})
    if(bench_pch)
      target_precompile_headers(bench_${name} REUSE_FROM zorva_bench_headers)
    endif()
    # zlib is a baseline of the benchmarks only.
    if(TARGET ZLIB::ZLIB)
      target_link_libraries(bench_${name} PRIVATE ZLIB::ZLIB)
    endif()
    # A benchmark of game code that needs the engine running starts it as the tests do (the shared OpenGL ES
    # bring-up and navigation floor of bench/ use the test support too).
    file(STRINGS ${f} uses_support REGEX "Tests/Support/|bench/GLESBenchDevice\\.h|bench/NavMeshBenchFloor\\.h"
         LIMIT_COUNT 1)
    if(uses_support AND TARGET zorva_test_support)
      target_link_libraries(bench_${name} PRIVATE zorva_test_support)
    endif()
    zorva_add_bench_test(${name} bench_${name})
  endforeach()
endfunction()

# The fuzz targets share one library, libzorva_fuzz.so: the layers, the tool code, the data builder's code (targets
# that play whole scenes write the sample player data with it) and the tests' helpers that some targets run on. Each
# target compiles and links only its own file against it, so that all of them build in a few GB.
set(ZORVA_FUZZ_SUPPORT_SOURCES ${PROJECT_SOURCE_DIR}/Tests/Support/LightProbeAssetBuilder.cpp
  ${PROJECT_SOURCE_DIR}/Tests/Support/RecordingGfxDevice.cpp ${PROJECT_SOURCE_DIR}/Tests/Support/TestParticlePhysics.cpp)

function(zorva_add_fuzzers)
  if(NOT ZORVA_FUZZ OR NOT ZORVA_SHARED_LAYERS)
    return()
  endif()
  add_library(zorva_fuzz SHARED ${ZORVA_FUZZ_SUPPORT_SOURCES})
  if(TARGET zorva_player_data_builder)
    target_sources(zorva_fuzz PRIVATE $<TARGET_OBJECTS:zorva_player_data_builder>)
  endif()
  target_link_libraries(zorva_fuzz PUBLIC ${ZORVA_LAYERS} Threads::Threads ${CMAKE_DL_LIBS}
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,zorva_tool_code>")
  target_compile_definitions(zorva_fuzz PRIVATE ZORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Tests/Fuzz/*.cpp)
  foreach(f IN LISTS srcs)
    get_filename_component(name ${f} NAME_WE)
    add_executable(fuzz_${name} ${f})
    target_link_libraries(fuzz_${name} PRIVATE zorva_fuzz)
    # Seeds may come from the content folder.
    target_compile_definitions(fuzz_${name} PRIVATE ZORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # Targets that answer over the tests' loopback HTTPS server use OpenSSL's TLS library, which the layers do not
    # link.
    file(STRINGS ${f} uses_openssl REGEX "Tests/Support/(LoopbackHttpServer|FixtureCertificate)\\.cpp|<openssl/"
         LIMIT_COUNT 1)
    if(uses_openssl)
      target_link_libraries(fuzz_${name} PRIVATE PkgConfig::OPENSSL)
    endif()
    # Targets that pack their seed archives themselves use zlib's checksum.
    file(STRINGS ${f} uses_zlib REGEX "#include <zlib.h>" LIMIT_COUNT 1)
    if(uses_zlib AND TARGET ZLIB::ZLIB)
      target_link_libraries(fuzz_${name} PRIVATE ZLIB::ZLIB)
    endif()
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()

# The seeded-corruption player runs: a plain program (no engine inside) that drives the player and the data
# builder. The suite plays a few fixed seeds; longer runs are started by hand with other --seeds.
function(zorva_add_corruption_test)
  set(src ${PROJECT_SOURCE_DIR}/Tests/Corruption/PlayCorruptions.cpp)
  if(NOT EXISTS ${src} OR NOT TARGET zorva-player OR NOT TARGET zorva-build-player-data)
    return()
  endif()
  add_executable(zorva-play-corruptions ${src})
  add_test(NAME PlayerSurvivesSeededCorruptions
    COMMAND zorva-play-corruptions --player $<TARGET_FILE:zorva-player>
      --builder $<TARGET_FILE:zorva-build-player-data> --content ${PROJECT_SOURCE_DIR}/content
      --work ${CMAKE_BINARY_DIR}/corruptions --seeds 0:4 --jobs 2)
  set_tests_properties(PlayerSurvivesSeededCorruptions PROPERTIES LABELS corruption TIMEOUT 600)
endfunction()

# A sanitized build's tests carry their sanitizer options, so that a plain `ctest` judges exactly as
# `./zorva test`: a UBSan report fails its test and LeakSanitizer stays on. Options already in the
# environment come after these and win. The leak check does not follow dynamic TLS through __tls_get_addr:
# Mesa's driver, loaded and unloaded with each EGL display, leaves that record stale, and reading it at exit
# crashes the check depending on the process's memory layout; only Mesa's threads use dynamic TLS here.
function(zorva_set_test_sanitizer_options)
  if(NOT ZORVA_SANITIZE MATCHES "address|undefined")
    return()
  endif()
  get_property(tests DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY TESTS)
  if(NOT tests)
    return()
  endif()
  set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT_MODIFICATION
    "ASAN_OPTIONS=string_prepend:detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:"
    "UBSAN_OPTIONS=string_prepend:print_stacktrace=1:halt_on_error=1:"
    "LSAN_OPTIONS=string_prepend:suppressions=${PROJECT_SOURCE_DIR}/cmake/LeakSanitizerSuppressions.txt:print_suppressions=0:")
endfunction()

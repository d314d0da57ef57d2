# Target helpers. Sources are found by folder so that a new file needs no edit here:
#   - a layer library takes every .cpp/.c under its folders, except Tests/ folders;
#   - every folder named Tests (but the root Tests/Support and Tests/Fuzz) becomes one GoogleTest
#     program named after its path, registered with CTest as one test named after its folder;
#   - every Tools/<name>/ folder becomes the program zorva-<name>;
#   - every bench/<name>.cpp becomes the benchmark program bench/<name>;
#   - every Tests/Fuzz/<name>.cpp becomes the libFuzzer program fuzz_<name> (ZORVA_FUZZ only);
#   - Tests/Corruption becomes zorva-play-corruptions, run by CTest on a few fixed seeds.

# Data builders (and the fuzz targets that run them) write player data with the writers the tests use.
set(ZORVA_DATA_WRITER_SOURCES ${PROJECT_SOURCE_DIR}/Tests/Support/SerializedFileWriter.cpp
  ${PROJECT_SOURCE_DIR}/Tests/Support/ObjectFileWriter.cpp ${PROJECT_SOURCE_DIR}/Tests/Support/AssetBundleWriter.cpp
  ${PROJECT_SOURCE_DIR}/Tests/Support/ShaderAssetWriter.cpp)

set(ZORVA_SOURCE_ROOTS Runtime Modules artifacts Platform Classes PlatformDependent ScriptAPI packages game Tools)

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

macro(zorva_layer name)
  zorva_sources(_zorva_srcs ${ARGN})
  if(_zorva_srcs)
    if(ZORVA_SHARED_LAYERS)
      add_library(${name} OBJECT ${_zorva_srcs})
      set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    else()
      add_library(${name} STATIC ${_zorva_srcs})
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
  endif()
endfunction()

# Links every layer whole, so that objects reached only through static registration stay.
function(zorva_link_layers target)
  if(ZORVA_SHARED_LAYERS AND ZORVA_LAYERS)
    target_link_libraries(${target} PRIVATE zorva)
  elseif(ZORVA_LAYERS)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ZORVA_LAYERS}>")
  else()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/Platform)
  endif()
  target_link_libraries(${target} PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

function(zorva_add_tools)
  file(GLOB tool_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/Tools/*)
  foreach(dir IN LISTS tool_dirs)
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "/Tests/")
    if(srcs)
      get_filename_component(name ${dir} NAME)
      add_executable(zorva-${name} ${srcs} ${ZORVA_DATA_WRITER_SOURCES})
      zorva_link_layers(zorva-${name})
      # The board-play tool runs the tests' board driver.
      if(name STREQUAL "board-play")
        target_sources(zorva-${name} PRIVATE ${PROJECT_SOURCE_DIR}/Tests/Support/BoardDriver.cpp
          ${PROJECT_SOURCE_DIR}/Tests/Support/TurnFlowResponders.cpp)
        target_compile_definitions(zorva-${name} PRIVATE ZORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
      endif()
    endif()
  endforeach()
endfunction()

# Compiles a test program's sources eight to a unit: the test macros expand into the same templates in
# every file, and one unit instantiates them once. A batch file is rewritten only when its list changes.
function(zorva_batch_sources out name)
  set(result "")
  set(batch "")
  set(count 0)
  set(index 0)
  foreach(f IN LISTS ARGN)
    string(APPEND batch "#include \"${f}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL 8)
      set(file ${CMAKE_BINARY_DIR}/batches/${name}_${index}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${batch}")
      list(APPEND result ${file})
      set(batch "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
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
    target_link_libraries(zorva_test_support PUBLIC GTest::gtest GTest::gmock)
    # The loopback server's HTTPS and the fixture certificate.
    if(TARGET PkgConfig::OPENSSL)
      target_link_libraries(zorva_test_support PUBLIC PkgConfig::OPENSSL)
    endif()
    target_compile_definitions(zorva_test_support PUBLIC ZORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # One precompiled GoogleTest for every test program: they share these flags exactly.
    target_precompile_headers(zorva_test_support PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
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
    # A tool's tests build with the tool's own sources, all but its main.
    if(area MATCHES "^Tools/")
      file(GLOB tool_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${area}/*.cpp)
      list(FILTER tool_srcs EXCLUDE REGEX "/main\\.cpp$")
      list(APPEND srcs ${tool_srcs})
    endif()
    zorva_batch_sources(batched ${name} ${srcs})
    add_executable(${name} ${batched})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(TARGET zorva_test_support)
      target_precompile_headers(${name} REUSE_FROM zorva_test_support)
    endif()
    # A batch includes its test files, so GCC takes a fixture in a file's anonymous namespace for
    # one declared in a header.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    zorva_link_layers(${name})
    if(TARGET zorva_test_support)
      target_link_libraries(${name} PRIVATE zorva_test_support)
    endif()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
    if(NOT own_main AND NOT test_main)
      target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    # Programs whose tests start threads (job queues included) are labelled "<area>:threaded": `ctest -L threaded` (the
    # ThreadSanitizer run) picks them. One label per program, since test discovery splits label lists.
    set(label ${area})
    foreach(f IN LISTS srcs)
      file(STRINGS ${f} starts_threads REGEX "std::thread|Thread::Run|\\.Run\\(|JobQueue::CreateGlobal|CreateJobSystem" LIMIT_COUNT 1)
      if(starts_threads)
        set(label ${area}:threaded)
        break()
      endif()
    endforeach()
    # One CTest test per program: a process per test case spent more time starting the sanitizer
    # runtimes and the engine library than running tests. Pick cases with --gtest_filter.
    add_test(NAME ${area} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${area} PROPERTIES LABELS ${label})
  endforeach()
endfunction()

function(zorva_add_benchmarks)
  if(NOT benchmark_FOUND)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  foreach(f IN LISTS srcs)
    get_filename_component(name ${f} NAME_WE)
    add_executable(bench_${name} ${f})
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
      OUTPUT_NAME ${name})
    zorva_link_layers(bench_${name})
    target_link_libraries(bench_${name} PRIVATE benchmark::benchmark)
    # Benchmarks that build sample data read the content sources.
    target_compile_definitions(bench_${name} PRIVATE ZORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # zlib is a baseline of the benchmarks only.
    if(TARGET ZLIB::ZLIB)
      target_link_libraries(bench_${name} PRIVATE ZLIB::ZLIB)
    endif()
    # A benchmark of game code that needs the engine running starts it as the tests do.
    file(STRINGS ${f} uses_support REGEX "Tests/Support/" LIMIT_COUNT 1)
    if(uses_support AND TARGET zorva_test_support)
      target_link_libraries(bench_${name} PRIVATE zorva_test_support)
    endif()
  endforeach()
endfunction()

function(zorva_add_fuzzers)
  if(NOT ZORVA_FUZZ)
    return()
  endif()
  # Targets that play whole scenes write the sample player data with the data builder's own code.
  file(GLOB builder_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Tools/build-player-data/*.cpp)
  list(FILTER builder_srcs EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Tests/Fuzz/*.cpp)
  foreach(f IN LISTS srcs)
    get_filename_component(name ${f} NAME_WE)
    file(STRINGS ${f} uses_builder REGEX "Tools/build-player-data/" LIMIT_COUNT 1)
    if(uses_builder)
      add_executable(fuzz_${name} ${f} ${builder_srcs} ${ZORVA_DATA_WRITER_SOURCES})
      target_compile_definitions(fuzz_${name} PRIVATE ZORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    else()
      add_executable(fuzz_${name} ${f})
    endif()
    zorva_link_layers(fuzz_${name})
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

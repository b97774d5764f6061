# Build helpers shared by every folder.
#
#   yx_setup_toolchain()                 warnings, sanitizers, output folders
#   yx_add_subdirs()                     add every immediate subfolder that has a CMakeLists.txt
#   yx_test(name SOURCES .. LIBS .. [LABELS threads ..] [GROUP program])
#                                        one GoogleTest executable = one CTest entry, or
#                                        an entry of a program shared by a folder's tests
#   yx_test_group(program [LABELS ..])   a program the tests of several subfolders share
#   yx_bench(name SOURCES .. LIBS ..)    Google Benchmark executable (YX_BENCH=ON only)
#   yx_fuzz(name SOURCES .. LIBS .. CORPUS dir)
#                                        libFuzzer target under YX_FUZZ, corpus replay test otherwise
#   yx_hot_code(target .. [SOURCES ..])  code the tests spend their time in: -O1 in the
#                                        sanitizer Debug build
#   yx_library_pch()                     every library reuses one precompiled header of the
#                                        standard headers (called once, after every folder)
#   yx_test_cost(test default)           an entry's measured seconds as its COST

macro(yx_setup_toolchain)
  include(${PROJECT_SOURCE_DIR}/cmake/test_costs.cmake)
  if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Debug CACHE STRING "" FORCE)
  endif()
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
  # CI turns every warning into an error; a user's newer compiler must not break their build.
  if(YX_WERROR)
    add_compile_options(-Werror)
  endif()
  # The linker Debian ships as lld links the sanitizer builds' large test programs several
  # times faster than the default one.
  if(YX_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld YX_HAVE_LLD)
    if(YX_HAVE_LLD)
      add_link_options(-fuse-ld=lld)
    endif()
  endif()
  if(YX_SANITIZE)
    set(_yx_sanitizers ${YX_SANITIZE})
    if(YX_SANITIZE MATCHES "undefined")
      # GCC's "undefined" leaves out a floating value converted to an integer it does not fit
      # (an endless loop or a wild index at -O2) and a floating division by zero; the code
      # checks both before it converts or divides, and the checker holds it to that.
      string(APPEND _yx_sanitizers ",float-cast-overflow,float-divide-by-zero")
    endif()
    # Line tables are all a sanitizer report needs; full debug info doubles compile and link time.
    add_compile_options(-fsanitize=${_yx_sanitizers} -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined,float-cast-overflow,float-divide-by-zero -g1)
    add_link_options(-fsanitize=${_yx_sanitizers})
    # The standard library's own checks (an empty optional or a vector read out of range)
    # abort at once; the sanitizers do not see such reads inside a live object.
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
  endif()
  if(YX_FUZZ)
    # Coverage instrumentation for every library the fuzz targets link, not only their own sources.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  # Libraries and tools are compiled like the tests, a few sources as one unit: a cold build
  # parses each shared header once per unit instead of once per source. Sources of one
  # library therefore never share a file-local name.
  if(YX_UNITY_LIBS)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${YX_UNITY_BATCH_SIZE})
  endif()
  if(YX_UNITY_LIBS OR YX_UNITY_TESTS)
    # Inside a unit every source but the first counts as an included file, so GCC would warn
    # about each class of a source whose members use that source's anonymous namespace.
    add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_definitions(YX_DEBUG_CHECKS=1)
  endif()
  # Static libraries are thin: each names its members' object files in this build folder
  # instead of holding a copy of them, so a build does not write every sanitised object
  # twice. They are only ever linked inside the folder they were built in.
  foreach(_yx_lang C CXX)
    set(CMAKE_${_yx_lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${_yx_lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
  # Shared libraries and programs land together, like an installed program folder.
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/ar)
  set(YX_STAGE_DIR ${CMAKE_BINARY_DIR}/stage CACHE INTERNAL "")
  # Fuzz targets and their corpora, for the fixed-count fuzz runs of scripts/test.sh.
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz_targets.txt "")
  if(NOT TARGET yx_threads_tests)
    add_custom_target(yx_threads_tests)
    add_custom_target(yx_fuzz_targets)
  endif()
endmacro()

macro(yx_add_subdirs)
  file(GLOB _yx_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _yx_children)
  foreach(_yx_child IN LISTS _yx_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_yx_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_yx_child}/CMakeLists.txt)
      add_subdirectory(${_yx_child})
    endif()
  endforeach()
endmacro()

# The test program itself: the test framework, its precompiled header and the unit build.
function(_yx_test_program program)
  add_executable(${program})
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${program} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # The test framework's headers are parsed once per build, not once per test source.
  if(YX_TEST_PCH)
    target_precompile_headers(${program} REUSE_FROM yx_gtest_pch)
  endif()
  # A test program's sources are compiled a few at a time as one unit: the headers they share
  # are parsed, and their inline functions generated, once per unit instead of once per file
  # (each test deriving from a fixture of its file's anonymous namespace is such a class).
  if(YX_UNITY_TESTS)
    set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${YX_UNITY_BATCH_SIZE})
  endif()
endfunction()

# The CTest entries of one test: one, or SHARDS entries (name_0 ..) that run the program's
# cases split by the test framework's sharding. ARGS go to the program after --gtest_brief=1.
function(_yx_test_entries name program timeout shards labels)
  set(env "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;YX_HEADLESS=1")
  # A program whose cases each start the whole program is split into shards that CTest runs
  # side by side, each with its own time limit (the test framework picks every shard's cases).
  if(shards AND shards GREATER 1)
    set(tests "")
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}_${i} COMMAND ${program} --gtest_brief=1 ${ARGN})
      set_tests_properties(${name}_${i} PROPERTIES TIMEOUT ${timeout}
        ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
      list(APPEND tests ${name}_${i})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${program} --gtest_brief=1 ${ARGN})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env}")
    set(tests ${name})
  endif()
  # A cold run (a fresh clone has no timings of earlier runs) starts the long entries first,
  # so that none of them is left to run alone at the end.
  foreach(test IN LISTS tests)
    yx_test_cost(${test} "${_yx_test_cost}")
  endforeach()
  if(labels)
    set_tests_properties(${tests} PROPERTIES LABELS "${labels}")
    if("threads" IN_LIST labels)
      add_dependencies(yx_threads_tests ${program})
    endif()
  endif()
endfunction()

# The CTest entry `test` of this folder gets its measured seconds (cmake/test_costs.cmake) as
# its COST, or `default` when the table has none for it (a new entry) and one is given.
function(yx_test_cost test default)
  if(DEFINED YX_MEASURED_COST_${test})
    set(default ${YX_MEASURED_COST_${test}})
  endif()
  if(default)
    set_tests_properties(${test} PROPERTIES COST ${default})
  endif()
endfunction()

# yx_test(name SOURCES .. LIBS .. [LABELS ..] [TIMEOUT s] [SHARDS n] [GROUP program [UNIT n]]
#         [COST s])
#
# COST: about how many seconds each entry takes in the sanitizer suite on two cores, for an
# entry cmake/test_costs.cmake does not list yet. CTest starts the costliest entries first;
# without it a cold run takes them in the order they are defined, and a long one defined late
# runs alone at the end. Timings of an earlier run in the same build folder take its place.
#
# GROUP: the sources are compiled into the shared test program `program` instead of a program
# of their own, and the entry `name` runs only their test suites (a filter of the suite names
# their TEST, TEST_F, TEST_P and TYPED_TEST lines give). The group's own entry, the one named
# `program`, runs every case no other entry claims, so a case the filter misses still runs.
# The entry's target `name` then only builds `program`; its properties YX_TEST_PROGRAM and
# YX_TEST_FILTER give the program and the filter.
# One program links once and parses the headers its sources share once per unit; give a
# group only tests of one folder, or of the subfolders of a yx_test_group, with the same labels
# (a `threads` entry makes the thread sanitizer build the whole program). Each entry still
# runs in its own process.
function(yx_test name)
  if(NOT YX_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT;SHARDS;GROUP;UNIT;COST" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(_yx_test_cost "${T_COST}")
  if(NOT T_GROUP)
    _yx_test_program(${name})
    target_sources(${name} PRIVATE ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS})
    _yx_test_entries(${name} ${name} ${T_TIMEOUT} "${T_SHARDS}" "${T_LABELS}")
    return()
  endif()
  set(program ${T_GROUP})
  if(NOT TARGET ${program})
    _yx_test_group_open(${program})
  endif()
  target_sources(${program} PRIVATE ${T_SOURCES})
  target_link_libraries(${program} PRIVATE ${T_LIBS})
  get_property(by_units GLOBAL PROPERTY YX_GROUP_${program}_BY_UNITS)
  if(by_units)
    if(NOT T_UNIT)
      set(T_UNIT 1)
    endif()
    set_source_files_properties(${T_SOURCES} TARGET_DIRECTORY ${program} PROPERTIES UNITY_GROUP ${T_UNIT})
  endif()
  if(name STREQUAL program)
    _yx_test_group_own(${program} "${T_TIMEOUT}" "${T_SHARDS}" "${T_LABELS}" ${T_SOURCES})
    return()
  endif()
  # Keeps `ninja <name>` building what the entry runs.
  add_custom_target(${name})
  add_dependencies(${name} ${program})
  _yx_test_suites(suites ${name} ${T_SOURCES})
  get_property(claimed GLOBAL PROPERTY YX_GROUP_${program}_CLAIMED)
  set(patterns "")
  foreach(suite IN LISTS suites)
    if(suite IN_LIST claimed)
      message(FATAL_ERROR "yx_test(${name} GROUP ${program}): suite ${suite} is claimed by another entry")
    endif()
    # Plain and fixture suites, value-parameterised ones (Prefix/Suite.Case/n) and typed ones.
    list(APPEND patterns "${suite}.*" "*/${suite}.*" "${suite}/*")
  endforeach()
  list(APPEND claimed ${suites})
  set_property(GLOBAL PROPERTY YX_GROUP_${program}_CLAIMED "${claimed}")
  set_property(GLOBAL APPEND PROPERTY YX_GROUP_${program}_PATTERNS ${patterns})
  list(JOIN patterns ":" filter)
  # For a test that runs the same cases another way (under a display, say).
  set_target_properties(${name} PROPERTIES YX_TEST_PROGRAM ${program} YX_TEST_FILTER "${filter}")
  _yx_test_entries(${name} ${program} ${T_TIMEOUT} "${T_SHARDS}" "${T_LABELS}" --gtest_filter=${filter})
endfunction()

# The test suites the TEST, TEST_F, TEST_P and TYPED_TEST lines of the sources name.
function(_yx_test_suites out name)
  set(suites "")
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} lines REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*[A-Za-z0-9_]+")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*([A-Za-z0-9_]+).*" "\\3" suite "${line}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  if(NOT suites)
    message(FATAL_ERROR "test ${name}: no test suite found in its sources")
  endif()
  list(REMOVE_DUPLICATES suites)
  set(${out} ${suites} PARENT_SCOPE)
endfunction()

# A group's program, its entries' bookkeeping (global: the entries of a group made by
# yx_test_group sit in subfolders) and the entry of its own name, added once the folder that
# made it is read, when every other entry's suites are known.
function(_yx_test_group_open program)
  _yx_test_program(${program})
  set_property(GLOBAL PROPERTY YX_GROUP_${program}_CLAIMED "")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _yx_test_group_close ${program})")
endfunction()

function(_yx_test_group_own program timeout shards labels)
  set_property(GLOBAL PROPERTY YX_GROUP_${program}_OWN "${timeout};${shards};${labels}")
  set_property(GLOBAL PROPERTY YX_GROUP_${program}_OWN_SOURCES "${ARGN}")
  set_property(GLOBAL PROPERTY YX_GROUP_${program}_HAS_OWN ON)
endfunction()

# yx_test_group(program [TIMEOUT s] [LABELS ..])
#
# A test program shared by the tests of this folder's subfolders (yx_test(.. GROUP program)
# there); call it before they are added. It has no sources of its own: its own entry only
# runs a case no other entry claims. The sources of different folders may share a file-local
# name, so the unit build takes them by unit, not in batches: every entry's sources go to
# unit 1 unless its yx_test names another (UNIT n).
function(yx_test_group program)
  if(NOT YX_TESTS)
    return()
  endif()
  cmake_parse_arguments(G "" "TIMEOUT" "LABELS" ${ARGN})
  if(NOT G_TIMEOUT)
    set(G_TIMEOUT 300)
  endif()
  _yx_test_group_open(${program})
  _yx_test_group_own(${program} "${G_TIMEOUT}" "" "${G_LABELS}")
  if(YX_UNITY_TESTS)
    set_target_properties(${program} PROPERTIES UNITY_BUILD_MODE GROUP)
    set_property(GLOBAL PROPERTY YX_GROUP_${program}_BY_UNITS ON)
  endif()
endfunction()

function(_yx_test_group_close program)
  get_property(has_own GLOBAL PROPERTY YX_GROUP_${program}_HAS_OWN)
  if(NOT has_own)
    message(FATAL_ERROR "test group ${program} has no entry of its own name")
  endif()
  get_property(own GLOBAL PROPERTY YX_GROUP_${program}_OWN)
  get_property(patterns GLOBAL PROPERTY YX_GROUP_${program}_PATTERNS)
  get_property(claimed GLOBAL PROPERTY YX_GROUP_${program}_CLAIMED)
  get_property(own_sources GLOBAL PROPERTY YX_GROUP_${program}_OWN_SOURCES)
  if(own_sources)
    _yx_test_suites(own_suites ${program} ${own_sources})
  else()
    set(own_suites "")
  endif()
  foreach(suite IN LISTS own_suites)
    if(suite IN_LIST claimed)
      message(FATAL_ERROR "test group ${program}: suite ${suite} is claimed by another entry")
    endif()
  endforeach()
  list(GET own 0 timeout)
  list(GET own 1 shards)
  list(SUBLIST own 2 -1 labels)
  set(args "")
  if(patterns)
    list(JOIN patterns ":" filter)
    set(args "--gtest_filter=-${filter}")
  endif()
  _yx_test_entries(${program} ${program} ${timeout} "${shards}" "${labels}" ${args})
endfunction()

function(yx_bench name)
  if(NOT YX_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. Under YX_FUZZ it is linked with libFuzzer;
# in the normal build it is linked with a small driver that replays every file of its corpus.
function(yx_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(YX_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    add_dependencies(yx_fuzz_targets ${name})
    file(APPEND ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name} ${F_CORPUS}\n")
  elseif(YX_TESTS)
    # The replay driver is compiled once and linked into every replay program.
    if(NOT TARGET yx_fuzz_replay_main)
      add_library(yx_fuzz_replay_main STATIC ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    endif()
    add_executable(${name}_replay ${F_SOURCES})
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} yx_fuzz_replay_main)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS fuzz TIMEOUT 300)
    set_target_properties(${name}_replay PROPERTIES YX_FUZZ_CORPUS "${F_CORPUS}")
  endif()
endfunction()

# Code the test suite spends most of its run time in (sound and picture loops, the tests' own
# signal comparisons). In a sanitizer build of the Debug type it is compiled with -O1: at -O0
# every element access through a standard container is a call of its own, so such a loop runs
# several times slower than the same loop with its accessors inlined. -O1 keeps every check:
# the sanitizers instrument each memory access and undefined operation left in the code, the
# standard library's assertions and YX_DEBUG_CHECKS stay on, and line tables still name each
# frame of a report. Other builds keep their own levels. SOURCES names single files of a
# larger target (listed in the folder that adds it); each is then compiled on its own.
function(yx_hot_code)
  if(NOT (YX_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug" AND YX_OPTIMIZE_HOT_CODE))
    return()
  endif()
  cmake_parse_arguments(H "" "" "SOURCES" ${ARGN})
  if(H_SOURCES)
    set_source_files_properties(${H_SOURCES} PROPERTIES COMPILE_OPTIONS -O1 SKIP_UNITY_BUILD_INCLUSION ON
      SKIP_PRECOMPILE_HEADERS ON)
  endif()
  foreach(target IN LISTS H_UNPARSED_ARGUMENTS)
    target_compile_options(${target} PRIVATE -O1)
    # The test programs' shared precompiled header is made without optimisation, and GCC
    # refuses a header made under another level.
    get_target_property(pch_from ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(pch_from)
      set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# The standard headers most library sources include. A library unit parses them from one
# precompiled header instead of once per unit (a third or more of a small unit's front end).
set(YX_STD_PCH_HEADERS <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstring>
  <functional> <map> <memory> <mutex> <optional> <span> <string> <string_view> <vector>)

# Every library compiled with the build's common flags reuses the precompiled standard
# headers of yx_std_pch, a library compiled with those same flags. GCC refuses a header made
# under other options, so a library with options of its own (another optimisation level, other
# floating-point rules) and single sources with options of their own keep parsing the headers.
function(yx_library_pch)
  add_library(yx_std_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/std_pch.cpp)
  target_precompile_headers(yx_std_pch PRIVATE ${YX_STD_PCH_HEADERS})
  get_target_property(common_options yx_std_pch COMPILE_OPTIONS)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$" OR target STREQUAL "yx_std_pch")
        continue()
      endif()
      get_target_property(options ${target} COMPILE_OPTIONS)
      get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
      get_target_property(pch_from ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      if(options STREQUAL common_options AND NOT own_pch AND NOT pch_from)
        target_precompile_headers(${target} REUSE_FROM yx_std_pch)
      endif()
    endforeach()
  endwhile()
endfunction()

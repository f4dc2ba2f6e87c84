# Helpers shared by every folder.

# Warnings as errors on our own code only.
# g++ 12's optimiser reports out-of-bounds and overlapping copies inside libstdc++'s own string and
# vector code, and unset reads inside std::optional (false positives); optimised builds keep them as
# warnings, not errors.
# In a unity batch every .cpp is an included file, where GCC takes an anonymous-namespace type inside a class
# for a header's mistake (-Wsubobject-linkage); the files compiled alone keep the warning.
function(tevra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>,$<OR:$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>,$<BOOL:$<TARGET_PROPERTY:TEVRA_UNITY_BATCHES>>>>:-Wno-subobject-linkage>"
    "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<NOT:$<CONFIG:Debug>>>:-Wno-error=array-bounds;-Wno-error=restrict;-Wno-error=stringop-overflow;-Wno-error=maybe-uninitialized>")
endfunction()

# One static library from every .cpp of a folder, e.g. tevra_module(tevra_base_async base/async LIBS ...).
# Each folder is its own library so that a half-finished neighbour never breaks a build of this one.
# RECURSE takes the .cpp files of subfolders too (the application packages nest deeply), except those of a
# subfolder with a CMakeLists.txt of its own: that subfolder is another library.
# ALSO takes further folders (not their subfolders) whose files build into this library.
# EXCLUDE takes regexes of paths that belong to other libraries.
function(tevra_module target dir)
  cmake_parse_arguments(ARG "RECURSE" "" "LIBS;EXCLUDE;ALSO" ${ARGN})
  set(_root "${PROJECT_SOURCE_DIR}/${dir}")
  if(ARG_RECURSE)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${_root}/*.cpp")
    file(GLOB_RECURSE _own_lists CONFIGURE_DEPENDS "${_root}/*/CMakeLists.txt")
    foreach(_list IN LISTS _own_lists)
      get_filename_component(_sub "${_list}" DIRECTORY)
      list(FILTER _sources EXCLUDE REGEX "^${_sub}/")
    endforeach()
  else()
    file(GLOB _sources CONFIGURE_DEPENDS "${_root}/*.cpp")
  endif()
  foreach(_also IN LISTS ARG_ALSO)
    file(GLOB _more CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${_also}/*.cpp")
    list(APPEND _sources ${_more})
  endforeach()
  list(FILTER _sources EXCLUDE REGEX ".*_main\\.cpp$")
  foreach(_rx IN LISTS ARG_EXCLUDE)
    list(FILTER _sources EXCLUDE REGEX "${_rx}")
  endforeach()
  if(_sources)
    add_library(${target} STATIC ${_sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    tevra_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# One GoogleTest executable from every *_test.cpp of a folder, registered with CTest. The bodies of the
# folder's fakes and fixtures (*_fakes.cpp, *_fixture.cpp) are built into it once, not in every includer.
function(tevra_test_suite target dir)
  cmake_parse_arguments(ARG "RECURSE" "" "LIBS;LABELS;EXCLUDE" ${ARGN})
  set(_patterns "${PROJECT_SOURCE_DIR}/${dir}/*_test.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*_fakes.cpp"
                "${PROJECT_SOURCE_DIR}/${dir}/*_fixture.cpp")
  if(ARG_RECURSE)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${_patterns})
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${_patterns})
  endif()
  foreach(_rx IN LISTS ARG_EXCLUDE)
    list(FILTER _sources EXCLUDE REGEX "${_rx}")
  endforeach()
  if(NOT _sources)
    return()
  endif()
  add_executable(${target} ${_sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} tevra_test_support)
  tevra_warnings(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# A test helper that several test programs list (a fixture, fakes, the display main) is compiled once, into
# an object library: tevra_test_objects(<target> SOURCES <files> LIBS <what they need> [GTK]). After every folder
# is read, tevra_share_test_objects(<folder>) takes those files out of each program that lists them and links
# the object library instead, so programs keep naming the files they use.
function(tevra_test_objects target)
  cmake_parse_arguments(ARG "GTK" "" "SOURCES;LIBS" ${ARGN})
  set(_sources "")
  foreach(_source IN LISTS ARG_SOURCES)
    get_filename_component(_abs "${_source}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
    list(APPEND _sources "${_abs}")
    set_property(GLOBAL APPEND PROPERTY TEVRA_SHARED_TEST_SOURCES "${_abs}")
    set_property(GLOBAL PROPERTY "TEVRA_SHARED_TEST_OBJECTS:${_abs}" ${target})
  endforeach()
  add_library(${target} OBJECT ${_sources})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  tevra_warnings(${target})
  if(ARG_GTK)
    tevra_gtk_flags(${target})
  endif()
endfunction()

function(tevra_share_test_objects dir)
  get_property(_shared GLOBAL PROPERTY TEVRA_SHARED_TEST_SOURCES)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_source_dir ${_target} SOURCE_DIR)
    set(_kept "")
    set(_objects "")
    foreach(_source IN LISTS _sources)
      get_filename_component(_abs "${_source}" ABSOLUTE BASE_DIR "${_source_dir}")
      if(_abs IN_LIST _shared)
        get_property(_library GLOBAL PROPERTY "TEVRA_SHARED_TEST_OBJECTS:${_abs}")
        list(APPEND _objects ${_library})
      else()
        list(APPEND _kept "${_source}")
      endif()
    endforeach()
    if(_objects)
      list(REMOVE_DUPLICATES _objects)
      set_property(TARGET ${_target} PROPERTY SOURCES ${_kept})
      target_link_libraries(${_target} PRIVATE ${_objects})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    tevra_share_test_objects("${_sub}")
  endforeach()
endfunction()

option(TEVRA_PCH "Precompile the common headers once: gtkmm for the GTK targets, the base for the application libraries and tests" ON)

set(TEVRA_GTK_PCH_HEADERS functional memory optional string vector gtkmm/box.h gtkmm/button.h gtkmm/entry.h
    gtkmm/eventbox.h gtkmm/image.h gtkmm/label.h gtkmm/overlay.h gtkmm/scrolledwindow.h gtkmm/spinner.h
    gtkmm/stack.h gtkmm/window.h)

# The C++ entries of a precompiled header, each written as <header>: the project's own headers too (found
# through -I<root>), so the generated cmake_pch.hxx is the same text in every clone and its step hits the
# compiler cache filled by another clone (a quoted path would be made absolute).
function(_tevra_pch_headers out)
  set(_headers ${ARGN})
  list(TRANSFORM _headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:<")
  list(TRANSFORM _headers APPEND "$<ANGLE-R>>")
  set(${out} ${_headers} PARENT_SCOPE)
endfunction()

# Whether <target> may reuse a shared precompiled header. clang takes a header only where the unit's language
# options are the header's: not in a target that hides its symbols by default (the application library's one
# file), nor in one the fuzz build instruments for libFuzzer (TEVRA_NO_PCH; single instrumented files are marked
# SKIP_PRECOMPILE_HEADERS where they are instrumented). GCC takes them all.
function(_tevra_pch_allowed target out)
  set(_allowed FALSE)
  if(TEVRA_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    set(_allowed TRUE)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      get_target_property(_visibility ${target} CXX_VISIBILITY_PRESET)
      get_target_property(_no_pch ${target} TEVRA_NO_PCH)
      if(_visibility STREQUAL "hidden" OR _no_pch)
        set(_allowed FALSE)
      endif()
    endif()
  endif()
  set(${out} ${_allowed} PARENT_SCOPE)
endfunction()

# What the target that builds a shared header adds for clang: the header's templates instantiated once, in the
# header, instead of in every unit that reuses it, and no timestamp in the header, so that the same text makes
# the same bytes and other clones' steps hit the compiler cache.
function(_tevra_pch_producer_flags target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set_property(TARGET ${target} PROPERTY PCH_INSTANTIATE_TEMPLATES ON)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  endif()
endfunction()

# GTK code builds without the deprecated API, and reuses one precompiled header of the gtkmm headers most views
# include: parsing them costs about 4 s of CPU per file, loading the precompiled header about 1 s.
# -DTEVRA_PCH=OFF builds without it (which also shows a file that forgets one of these includes).
function(tevra_gtk_flags target)
  target_compile_definitions(${target} PRIVATE GTKMM_DISABLE_DEPRECATED GDKMM_DISABLE_DEPRECATED
                             GLIBMM_DISABLE_DEPRECATED GTK_DISABLE_DEPRECATED GDK_DISABLE_DEPRECATED)
  if(NOT TARGET PkgConfig::GTKMM)
    return()
  endif()
  _tevra_pch_allowed(${target} _allowed)
  if(NOT _allowed)
    return()
  endif()
  if(NOT TARGET tevra_gtk_pch)
    # Built with the flags every GTK target has (warnings, definitions, gtkmm's include paths); other
    # definitions a target adds do not touch these headers, so GCC accepts the header for all of them.
    add_library(tevra_gtk_pch OBJECT "${PROJECT_SOURCE_DIR}/cmake/gtk_pch.cpp" "${PROJECT_SOURCE_DIR}/cmake/gtk_pch.c")
    target_link_libraries(tevra_gtk_pch PRIVATE PkgConfig::GTKMM)
    # Its two files alone, not in a unity batch that names them by absolute path (cmake/unity.cmake).
    set_property(TARGET tevra_gtk_pch PROPERTY UNITY_BUILD OFF)
    tevra_warnings(tevra_gtk_pch)
    target_compile_definitions(tevra_gtk_pch PRIVATE GTKMM_DISABLE_DEPRECATED GDKMM_DISABLE_DEPRECATED
                               GLIBMM_DISABLE_DEPRECATED GTK_DISABLE_DEPRECATED GDK_DISABLE_DEPRECATED)
    _tevra_pch_headers(_headers ${TEVRA_GTK_PCH_HEADERS})
    # The C files (generated resources) get a trivial one, since a target reuses a header per language.
    target_precompile_headers(tevra_gtk_pch PRIVATE ${_headers} "$<$<COMPILE_LANGUAGE:C>:<stddef.h$<ANGLE-R>>")
    _tevra_pch_producer_flags(tevra_gtk_pch)
  endif()
  _tevra_reuse_pch(${target} tevra_gtk_pch)
endfunction()

# <target> reuses the shared header <pch>. The compilers take a precompiled header only under the same code
# model: programs compile as -fPIC like the libraries (position-independent code links into a
# position-independent executable all the same).
function(_tevra_reuse_pch target pch)
  target_precompile_headers(${target} REUSE_FROM ${pch})
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

# The application's GTK-free libraries from the record engine up reuse a precompiled header of the standard
# library and the base and application headers most of their units include (tasks, Json, the reactive cells,
# the record engine, the logger and the locator): about 1 s of CPU per unit of the stores, syncers and use
# cases (docs/build.md). Test programs and their helpers reuse one of the same headers with GoogleTest,
# the manual scheduler and the test drivers (about 1.5 s per unit), and GTK test targets a third one, the
# gtkmm header's entries and the tests'.
# GCC accepts a header only where the macros defined on its command line are defined the same way: the
# application's is built with no definition, the tests' with GoogleTest's one (GTEST_HAS_PTHREAD), reused only
# by targets that link GoogleTest. Definitions a target adds that these headers never test (FMT_SHARED,
# SIMDJSON_THREADS_ENABLED) do not matter: nothing here reaches fmt or simdjson, whose macros would.
set(TEVRA_APP_PCH_HEADERS algorithm any array atomic chrono coroutine cstdint cstdlib cstring deque exception
    filesystem functional list map memory optional set span sstream stdexcept string string_view tuple
    unordered_map utility variant vector
    base/async/task.h base/async/scheduler.h base/async/completer.h base/async/broadcast.h base/json/json.h
    base/rx/observable.h base/rx/computed.h base/rx/batch.h base/rx/observable_map.h base/rx/observable_list.h
    ulvi_common/data/network/wire/record_catalog.h ulvi_common/data/network/wire/wire_record.h
    ulvi_common/data/network/wire/schema.h ulvi_common/data/network/wire/envelope.h
    ulvi_common/utils/logger.h ulvi_common/di/locator/service_locator.h
    ulvi_common/utils/key_value_secret_store.h)
set(TEVRA_TEST_PCH_HEADERS ${TEVRA_APP_PCH_HEADERS} gtest/gtest.h base/async/manual_scheduler.h tests/support/drive.h)
# clang reads a precompiled header lazily, taking only the declarations a unit uses, so a header in it that a unit
# does not include costs that unit little (GCC loads the whole header into every unit). With clang, the targets
# that link the models reuse headers with these too: the model and record headers about half of their units
# include (a sample of 44 units, each compiled with and without: 7-8 % less CPU for the stores, syncers and tests,
# 22 % for the views, which had only gtkmm and the standard library; docs/build.md).
set(TEVRA_MODEL_PCH_HEADERS base/rx/disposer.h base/rx/reaction.h base/rx/observable_set.h base/async/cancellation.h
    base/sys/clock.h ulvi_common/constants/alert_type.h ulvi_common/constants/api_type.h
    ulvi_common/core/models/observables/alert_status.h ulvi_common/core/models/observables/source_map.h
    ulvi_common/core/models/schedules/timeschedule_item.h ulvi_common/core/models/observables/room_state.h
    ulvi_common/core/models/observables/observable_room.h ulvi_common/core/models/observables/observable_roomset.h
    ulvi_common/core/models/observables/observable_organization.h
    ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h
    ulvi_common/core/models/interfaces/current_organization_interface.h
    ulvi_common/core/models/interfaces/fleet_store_interface.h ulvi_common/utils/source_keys.h)
# In every models' shared header: the models the administration screens' dialogs read (the notification channel's
# dialog spent a third of its compile on these three).
set(TEVRA_VIEW_RECORD_PCH_HEADERS
    ulvi_common/core/models/observables/observable_notification_channel.h
    ulvi_common/core/models/observables/observable_ulvi_user.h
    ulvi_common/api/syncer/interfaces/stream_update_targets.h)
# And, in the headers without gtkmm's entries, the records and the record-heavy models most stores, syncers and their
# tests include; with gtkmm's entries as well they took those headers' own steps past 10 s on two cores.
set(TEVRA_RECORD_PCH_HEADERS
    ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h
    ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h
    ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h
    ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h
    ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/alert.h
    ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h
    ulvi_common/core/models/observables/observable_room_records.h
    ulvi_common/core/models/observables/observable_roomset_records.h
    ulvi_common/core/models/observables/observable_organization_records.h)

# The shared header <name> (made on first use), its entries read from its name: tevra[_gtk][_model][_test]_pch
# holds the gtkmm header's entries with "_gtk", the tests' (which hold the application's) with "_test" or else the
# application's, and the models' with "_model". (tevra_gtk_pch, the gtkmm entries alone, is tevra_gtk_flags'.)
function(_tevra_shared_pch name)
  if(TARGET ${name})
    return()
  endif()
  set(_headers "")
  set(_libs "")
  set(_gtk "")
  if(name MATCHES "^tevra_gtk_")
    list(APPEND _headers ${TEVRA_GTK_PCH_HEADERS})
    list(APPEND _libs PkgConfig::GTKMM)
    set(_gtk GTK)
  endif()
  if(name MATCHES "_test_pch$")
    list(APPEND _headers ${TEVRA_TEST_PCH_HEADERS})
    list(APPEND _libs GTest::gtest)
  else()
    list(APPEND _headers ${TEVRA_APP_PCH_HEADERS})
  endif()
  if(name MATCHES "_model_")
    list(APPEND _headers ${TEVRA_MODEL_PCH_HEADERS} ${TEVRA_VIEW_RECORD_PCH_HEADERS})
    if(NOT _gtk)
      list(APPEND _headers ${TEVRA_RECORD_PCH_HEADERS})
    endif()
  endif()
  _tevra_pch_target(${name} ${_gtk} HEADERS ${_headers} LIBS ${_libs} tevra_base_async)
endfunction()

# "_model" in the name of the header <target> reuses when it takes the model headers too (clang, and it links
# the models), else nothing.
function(_tevra_model_tier target out)
  set(_tier "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    _tevra_links(${target} "tevra_ulvi_models" _models)
    if(_models)
      set(_tier "_model")
    endif()
  endif()
  set(${out} "${_tier}" PARENT_SCOPE)
endfunction()

# One object library that only builds a precompiled header of <headers> for others to reuse.
function(_tevra_pch_target target)
  cmake_parse_arguments(ARG "GTK" "" "HEADERS;LIBS" ${ARGN})
  _tevra_pch_headers(_headers ${ARG_HEADERS})
  set(_sources "${PROJECT_SOURCE_DIR}/cmake/shared_pch.cpp")
  if(ARG_GTK)
    list(APPEND _sources "${PROJECT_SOURCE_DIR}/cmake/gtk_pch.c")
    list(APPEND _headers "$<$<COMPILE_LANGUAGE:C>:<stddef.h$<ANGLE-R>>")
  endif()
  add_library(${target} OBJECT ${_sources})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  # Its files alone, not in a unity batch that names them by absolute path (cmake/unity.cmake).
  set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
  tevra_warnings(${target})
  if(ARG_GTK)
    target_compile_definitions(${target} PRIVATE GTKMM_DISABLE_DEPRECATED GDKMM_DISABLE_DEPRECATED
                               GLIBMM_DISABLE_DEPRECATED GTK_DISABLE_DEPRECATED GDK_DISABLE_DEPRECATED)
  endif()
  target_precompile_headers(${target} PRIVATE ${_headers})
  _tevra_pch_producer_flags(${target})
endfunction()

# Whether a target links a library named <name> (a regex), itself or through the libraries it links
# (remembered per target and name).
function(_tevra_links target name out)
  set(_key "TEVRA_LINKS:${name}:${target}")
  get_property(_known GLOBAL PROPERTY "${_key}" SET)
  if(_known)
    get_property(_result GLOBAL PROPERTY "${_key}")
    set(${out} ${_result} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "${_key}" FALSE)
  set(_result FALSE)
  if(target MATCHES "^(${name})$")
    set(_result TRUE)
  elseif(TARGET ${target})
    get_target_property(_imported ${target} IMPORTED)
    get_target_property(_type ${target} TYPE)
    set(_links "")
    if(NOT _imported AND NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${target} LINK_LIBRARIES)
    endif()
    get_target_property(_interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(_link IN LISTS _links _interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _link "${_link}")
      if(_link AND NOT _link MATCHES "NOTFOUND$" AND NOT _link MATCHES "^\\$<")
        _tevra_links(${_link} "${name}" _linked)
        if(_linked)
          set(_result TRUE)
          break()
        endif()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY "${_key}" ${_result})
  set(${out} ${_result} PARENT_SCOPE)
endfunction()

# Called once, after every test target is defined: each compiled target under <dir> that links GoogleTest
# reuses tevra_test_pch, or tevra_gtk_test_pch if it reused the gtkmm header (with clang, tevra_model_test_pch and
# tevra_gtk_model_test_pch for those that link the models).
function(tevra_test_pch dir)
  if(NOT TEVRA_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
  endif()
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR _target MATCHES "^tevra_.*_pch$")
      continue()
    endif()
    get_target_property(_own ${_target} PRECOMPILE_HEADERS)
    get_target_property(_reuse ${_target} PRECOMPILE_HEADERS_REUSE_FROM)
    _tevra_pch_allowed(${_target} _allowed)
    if(_own OR (_reuse AND NOT _reuse STREQUAL "tevra_gtk_pch") OR NOT _allowed)
      continue()
    endif()
    _tevra_links(${_target} "GTest::.*" _gtest)
    if(NOT _gtest)
      continue()
    endif()
    _tevra_model_tier(${_target} _tier)
    if(_reuse)
      set(_pch tevra_gtk${_tier}_test_pch)
    else()
      set(_pch tevra${_tier}_test_pch)
    endif()
    _tevra_shared_pch(${_pch})
    _tevra_reuse_pch(${_target} ${_pch})
  endforeach()
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    tevra_test_pch("${_sub}")
  endforeach()
endfunction()

# Called once, after every target is defined: the record engine (tevra_ulvi_data) and each library under <dir>
# that links it and reuses no other header reuse tevra_app_pch (the layers below the record engine, which
# these headers' lower half belongs to, keep to their own includes). With clang, a library that links the models
# reuses tevra_model_pch instead, and a view library that links them tevra_gtk_model_pch in place of the gtkmm
# header; the layers below the models keep theirs.
function(tevra_app_pch dir)
  if(NOT TEVRA_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
  endif()
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$" OR _target MATCHES "^tevra_.*_pch$")
      continue()
    endif()
    get_target_property(_own ${_target} PRECOMPILE_HEADERS)
    get_target_property(_reuse ${_target} PRECOMPILE_HEADERS_REUSE_FROM)
    _tevra_pch_allowed(${_target} _allowed)
    if(_own OR (_reuse AND NOT _reuse STREQUAL "tevra_gtk_pch") OR NOT _allowed)
      continue()
    endif()
    _tevra_links(${_target} "GTest::.*" _gtest)
    if(_gtest)
      continue()
    endif()
    _tevra_model_tier(${_target} _tier)
    if(_reuse)
      # A view library that links the models: the gtkmm header with the application's and the models' (clang).
      if(_tier)
        _tevra_shared_pch(tevra_gtk_model_pch)
        _tevra_reuse_pch(${_target} tevra_gtk_model_pch)
      endif()
      continue()
    endif()
    _tevra_links(${_target} "tevra_ulvi_data" _data)
    if(_data)
      set(_pch tevra_app_pch)
      if(_tier)
        set(_pch tevra_model_pch)
      endif()
      _tevra_shared_pch(${_pch})
      _tevra_reuse_pch(${_target} ${_pch})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    tevra_app_pch("${_sub}")
  endforeach()
endfunction()

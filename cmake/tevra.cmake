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

# GTK code builds without the deprecated API, and reuses one precompiled header of the gtkmm headers most views
# include: parsing them costs about 4 s of CPU per file, loading the precompiled header about 1 s.
# -DTEVRA_PCH=OFF builds without it (which also shows a file that forgets one of these includes).
option(TEVRA_PCH "Precompile the common gtkmm headers once for every GTK target" ON)
function(tevra_gtk_flags target)
  target_compile_definitions(${target} PRIVATE GTKMM_DISABLE_DEPRECATED GDKMM_DISABLE_DEPRECATED
                             GLIBMM_DISABLE_DEPRECATED GTK_DISABLE_DEPRECATED GDK_DISABLE_DEPRECATED)
  # GCC only: clang (the sanitizer and fuzz builds) checks a reused header's macros and code model more
  # strictly, and those builds have not been measured with it.
  if(NOT TEVRA_PCH OR NOT TARGET PkgConfig::GTKMM OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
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
    set(_headers functional memory optional string vector gtkmm/box.h gtkmm/button.h gtkmm/entry.h
                 gtkmm/eventbox.h gtkmm/image.h gtkmm/label.h gtkmm/overlay.h gtkmm/scrolledwindow.h
                 gtkmm/spinner.h gtkmm/stack.h gtkmm/window.h)
    list(TRANSFORM _headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:<")
    list(TRANSFORM _headers APPEND "$<ANGLE-R>>")
    # The C files (generated resources) get a trivial one, since a target reuses a header per language.
    target_precompile_headers(tevra_gtk_pch PRIVATE ${_headers} "$<$<COMPILE_LANGUAGE:C>:<stddef.h$<ANGLE-R>>")
  endif()
  target_precompile_headers(${target} REUSE_FROM tevra_gtk_pch)
  # GCC takes a precompiled header only under the same code model: programs compile as -fPIC like the
  # libraries (position-independent code links into a position-independent executable all the same).
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

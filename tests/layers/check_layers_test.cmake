# The layer check run on small trees of its own: a sound tree passes, and a table entry that matches no file or
# a library the build makes without a row fails it, naming the fault.
# cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch folder> -P check_layers_test.cmake

cmake_minimum_required(VERSION 3.25)

function(_tree name table)
  set(_root "${WORK}/${name}")
  file(REMOVE_RECURSE "${_root}")
  file(WRITE "${_root}/docs/architecture.md" "# Tree\n\n## Layers\n\n| library | folders | may use |\n|---|---|---|\n${table}\n## Next\n")
  file(WRITE "${_root}/base/low/low.h" "#pragma once\n")
  file(WRITE "${_root}/base/low/CMakeLists.txt" "tevra_module(low_lib base/low)\n")
  file(WRITE "${_root}/base/high/high.cpp" "#include \"base/low/low.h\"\n")
  file(WRITE "${_root}/base/high/CMakeLists.txt" "tevra_module(high_lib base/high LIBS low_lib)\n")
  set(_root "${_root}" PARENT_SCOPE)
endfunction()

function(_expect name table want_ok want_text)
  _tree("${name}" "${table}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${_root} -P "${CHECK}" RESULT_VARIABLE _rc OUTPUT_VARIABLE _out
                  ERROR_VARIABLE _out)
  if(want_ok AND NOT _rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check failed a sound tree:\n${_out}")
  elseif(NOT want_ok AND _rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check passed:\n${_out}")
  endif()
  if(NOT "${_out}" MATCHES "${want_text}")
    message(FATAL_ERROR "${name}: the check did not say \"${want_text}\":\n${_out}")
  endif()
endfunction()

set(_low "| `low_lib` | `base/low/` | |\n")
set(_high "| `high_lib` | `base/high/` | `low_lib` |\n")
_expect(sound "${_low}${_high}" TRUE "all allowed by 2 libraries")
_expect(entry_matches_nothing "${_low}| `high_lib` | `base/high/`, `high/*` | `low_lib` |\n" FALSE
        "folder entry `high/\\*` of high_lib matches no file")
_expect(library_without_row "${_low}| `other_lib` | `base/high/` | `low_lib` |\n" FALSE
        "high_lib \\(base/high/CMakeLists.txt\\) has no row in the table")
_expect(upward_include "| `high_lib` | `base/high/` | |\n| `low_lib` | `base/low/` | |\n" FALSE
        "high_lib -> low_lib is not allowed")
message("check_layers_test: 4 trees checked")

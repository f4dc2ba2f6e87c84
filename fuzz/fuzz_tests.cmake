# The fuzz targets' tests, included by tests/CMakeLists.txt (testing is enabled there, after fuzz/ is read).
# Each target replays its checked-in corpus and regression inputs in every build (fuzz_replay_<target>); as a
# libFuzzer program (TEVRA_LIBFUZZER) each also runs a short fixed smoke (fuzz_<target>). Label "fuzz".
get_property(_fuzzers GLOBAL PROPERTY TEVRA_FUZZERS)
set(_fuzz_src "${PROJECT_SOURCE_DIR}/fuzz")
set(_fuzz_bin "${CMAKE_BINARY_DIR}/fuzz")
if(_fuzzers)
  set(_corpus "${_fuzz_bin}/corpus")
  add_test(NAME fuzz_seeds COMMAND wire_fuzz_seeds "${_corpus}")
  set_tests_properties(fuzz_seeds PROPERTIES FIXTURES_SETUP fuzz_corpus LABELS fuzz)
  set(_generated_wire_records "${_corpus}/wire_records")
  set(_generated_preferences_file "${_corpus}/preferences_file")

  # The replay: every input of the checked-in corpus, the regressions and the generated seeds, run once. Under
  # libFuzzer (-runs=0) the first folder is a scratch one emptied first, so nothing is written into the others.
  foreach(_name IN LISTS _fuzzers)
    set(_scratch "${_fuzz_bin}/replay/${_name}")
    if(TEVRA_LIBFUZZER)
      set(_replay "rm -rf '${_scratch}' && mkdir -p '${_scratch}' && set -- '${_scratch}'")
      set(_options "-runs=0 -artifact_prefix='${_fuzz_bin}/${_name}-'")
    else()
      set(_replay "set --")
      set(_options "")
    endif()
    add_test(NAME fuzz_replay_${_name}
             COMMAND sh -c "t=\"$0\"; ${_replay}; for d in '${_fuzz_src}/corpus/${_name}' \
'${_fuzz_src}/regressions/${_name}' '${_generated_${_name}}'; do [ -d \"$d\" ] && set -- \"$@\" \"$d\"; done; \
exec \"$t\" ${_options} \"$@\""
                     $<TARGET_FILE:${_name}>)
    set_tests_properties(fuzz_replay_${_name} PROPERTIES LABELS fuzz)
    if(_generated_${_name})
      set_tests_properties(fuzz_replay_${_name} PROPERTIES FIXTURES_REQUIRED fuzz_corpus)
    endif()
  endforeach()

  # As libFuzzer programs, a bounded smoke per fuzzer too: the seeds, then a fixed number of mutations from a fixed seed.
  # New inputs go to a scratch folder emptied first, never into the seeds, so every run is the same.
  if(TEVRA_LIBFUZZER)
    set(_dict_wire_records "-dict=${_corpus}/wire_records.dict")
    foreach(_name IN LISTS _fuzzers)
      set(_scratch "${_fuzz_bin}/scratch/${_name}")
      set(_seeds "")
      if(IS_DIRECTORY "${_fuzz_src}/corpus/${_name}")
        string(APPEND _seeds " '${_fuzz_src}/corpus/${_name}'")
      endif()
      if(_generated_${_name})
        string(APPEND _seeds " '${_generated_${_name}}'")
      endif()
      add_test(NAME fuzz_${_name}
               COMMAND sh -c "rm -rf '${_scratch}' && mkdir -p '${_scratch}' && exec \"$0\" -runs=500 -seed=1 \
-max_len=65536 -artifact_prefix='${_fuzz_bin}/${_name}-' ${_dict_${_name}} '${_scratch}'${_seeds}"
                       $<TARGET_FILE:${_name}>)
      set_tests_properties(fuzz_${_name} PROPERTIES LABELS fuzz)
      if(_generated_${_name})
        set_tests_properties(fuzz_${_name} PROPERTIES FIXTURES_REQUIRED fuzz_corpus)
      endif()
    endforeach()
  endif()
endif()

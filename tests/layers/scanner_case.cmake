# The scanner over a two-folder tree where core includes a players header:
# that one include is named and the scan fails; with players allowed to
# core the same tree passes.
cmake_minimum_required(VERSION 3.25)
function(scan layers expect_ok expect_text)
  file(WRITE ${WORK}/fixture_layers.txt "${layers}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLAYERS=${WORK}/fixture_layers.txt -DSOURCE_DIR=${FIXTURE}/src
                          -P ${INCLUDE_CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(expect_ok AND NOT result EQUAL 0)
    message(FATAL_ERROR "expected a pass for '${layers}', got:\n${text}")
  endif()
  if(NOT expect_ok AND result EQUAL 0)
    message(FATAL_ERROR "expected a failure for '${layers}', got:\n${text}")
  endif()
  foreach(want ${expect_text})
    string(FIND "${text}" "${want}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "expected '${want}' in the output for '${layers}', got:\n${text}")
    endif()
  endforeach()
endfunction()

scan("core: \nplayers: core\n" FALSE
     "core/Arena.h includes \"players/Ship.h\", but core may use only: no other game folder;1 include(s) cross")
scan("core: players\nplayers: core\n" TRUE "4 files of the game folders")

# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a text of the application has no finished translation: refreshes a copy of each .ts
# file from the code (as `update_translations` would) and looks for entries left unfinished. A text
# added to the code without a translation, or one whose translation was only guessed, shows up here.
# Expects LUPDATE, SOURCE_DIR and WORK_DIR.
set(folders ${SOURCE_DIR}/src/ui ${SOURCE_DIR}/src/workspace ${SOURCE_DIR}/src/library ${SOURCE_DIR}/src/scanner)
file(MAKE_DIRECTORY ${WORK_DIR})
set(failed "")
function(check name)  # further arguments: lupdate's mode
  file(COPY_FILE ${SOURCE_DIR}/translations/${name} ${WORK_DIR}/${name})
  execute_process(COMMAND ${LUPDATE} ${ARGN} -no-obsolete -locations none ${folders} -ts ${WORK_DIR}/${name}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${name}: ${errors}")
  endif()
  file(READ ${WORK_DIR}/${name} text)
  # Each message on one line, so that an unfinished one can be shown with its source text.
  string(REPLACE "\n" " " text "${text}")
  string(REGEX MATCHALL "<message[^>]*>[^<]*<source>[^<]*</source>[^<]*<translation type=\"unfinished\""
         unfinished "${text}")
  foreach(entry IN LISTS unfinished)
    string(REGEX REPLACE ".*<source>([^<]*)</source>.*" "\\1" source "${entry}")
    string(APPEND failed "  ${name}: ${source}\n")
  endforeach()
  set(failed "${failed}" PARENT_SCOPE)
endfunction()
check(tarnwick_de.ts)
check(tarnwick_en.ts -pluralonly)
if(failed)
  message(FATAL_ERROR "Texts without a finished translation (run the update_translations and "
                      "update_plural_translations targets, then translate them):\n${failed}")
endif()

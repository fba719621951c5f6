# The RTF export of the sample documents (one per built-in language) read back by a real RTF reader
# (unrtf --text) gives the documents' text. The reader has its own ways, which the comparison allows
# for: it collapses runs of spaces into one, writes a TAB as blanks to the next tab stop followed by a
# line break, and starts its output with a banner that ends in a line of dashes. Latin-1 letters come
# out as the same bytes.
cmake_minimum_required(VERSION 3.25)
if(NOT UNRTF OR NOT EXISTS "${UNRTF}")
  message(FATAL_ERROR "unrtf is not installed (scripts/setup installs it)")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(normalise text out)
  string(REPLACE "\t" " \n" text "${text}")
  string(REGEX REPLACE " +" " " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(sample IN ITEMS "page.html:html" "query.sql:sql" "notes.txt:text" "reader.txt:text")
  string(REPLACE ":" ";" fields "${sample}")
  list(GET fields 0 name)
  list(GET fields 1 lang)
  execute_process(COMMAND "${CLI}" export --lang ${lang} --format rtf "${EXPORTS}/${name}" -o "${WORK}/${name}.rtf"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "export ${name}: exit ${rc}: ${err}")
    continue()
  endif()
  execute_process(COMMAND "${UNRTF}" --text "${WORK}/${name}.rtf" OUTPUT_FILE "${WORK}/${name}.read"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(READ "${WORK}/${name}.read" read)
  string(FIND "${read}" "-----------------\n" banner)
  if(NOT rc EQUAL 0 OR banner EQUAL -1)
    message(SEND_ERROR "unrtf ${name}.rtf: exit ${rc}\n${read}${err}")
    continue()
  endif()
  math(EXPR start "${banner} + 18")
  string(SUBSTRING "${read}" ${start} -1 read)
  file(READ "${EXPORTS}/${name}" text)
  normalise("${read}" got)
  normalise("${text}" want)
  if(NOT got STREQUAL want)
    file(WRITE "${WORK}/${name}.got" "${got}")
    file(WRITE "${WORK}/${name}.want" "${want}")
    message(SEND_ERROR "unrtf does not read ${name}.rtf as the document's text: compare ${WORK}/${name}.got "
                       "with ${WORK}/${name}.want")
  endif()
endforeach()

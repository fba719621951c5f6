# Runs quintor-cli (CLI) on files written into WORK and checks its output and exit status.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures 0)

function(fail message)
  message(SEND_ERROR "${message}")
endfunction()

# stats_case(<name> <content> <bytes> <stored> <segments> <logical> <longest>)
function(stats_case name content bytes stored segments logical longest)
  file(WRITE "${WORK}/${name}" "${content}")
  execute_process(COMMAND "${CLI}" stats "${WORK}/${name}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(CONCAT want
    "bytes read:        ${bytes}\n"
    "characters stored: ${stored}\n"
    "segments:          ${segments}\n"
    "logical lines:     ${logical}\n"
    "longest segment:   ${longest}\n")
  if(NOT rc EQUAL 0 OR NOT out STREQUAL want OR NOT err STREQUAL "")
    fail("stats ${name}: exit ${rc}\n--- got\n${out}${err}--- want\n${want}")
  endif()
endfunction()

string(ASCII 1 ctl)
string(REPEAT "L" 3000 long)
string(REPEAT "L" 2047 cut)
#          name            content                        bytes stored segs logical longest
stats_case(empty           ""                              0     0      0    0       0)
stats_case(mixed_ends      "a\r\nbc\nd\re"                 9     8      4    4       2)
stats_case(lf_cr_pair      "x\n\r\n"                       4     3      2    2       1)
stats_case(final_cr        "a\r"                           2     2      1    1       1)
stats_case(control_bytes   "a\tb${ctl}c"                   5     5      1    1       5)
stats_case(long_line       "${long}\r\nz"                  3003  3002   3    2       2047)
stats_case(exactly_cut     "${cut}"                        2047  2047   1    1       2047)

# (<args> | <exit> | <text stderr must contain>), ';' separating arguments.
set(error_cases
  "stats|${WORK}/missing.html|1|cannot read '${WORK}/missing.html': No such file or directory"
  "stats|${WORK}|1|is a directory"
  "stats|1|stats takes one FILE"
  "|1|no command given"
  "frobnicate|1|unknown command 'frobnicate'")
foreach(entry IN LISTS error_cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(POP_BACK fields expect)
  list(POP_BACK fields code)
  execute_process(COMMAND "${CLI}" ${fields} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${expect}" at)
  if(NOT rc EQUAL code OR at EQUAL -1 OR NOT out STREQUAL "")
    fail("quintor-cli ${fields}: exit ${rc} (want ${code})\nstdout: ${out}\nstderr: ${err}\nwant in stderr: ${expect}")
  endif()
endforeach()

execute_process(COMMAND "${CLI}" --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}" "stats FILE" at)
if(NOT rc EQUAL 0 OR at EQUAL -1 OR NOT err STREQUAL "")
  fail("--help: exit ${rc}\n${out}${err}")
endif()

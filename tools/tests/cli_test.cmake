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

# A link to a regular file reads as the file; a named pipe, a device and a directory are refused before
# anything opens them (the pipe would wait for a writer, /dev/zero never end).
file(WRITE "${WORK}/link_target" "a\nb")
file(CREATE_LINK "${WORK}/link_target" "${WORK}/link" SYMBOLIC)
execute_process(COMMAND "${CLI}" stats "${WORK}/link" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^bytes read:        3\n")
  fail("stats link: exit ${rc}\n${out}${err}")
endif()
execute_process(COMMAND mkfifo "${WORK}/pipe" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("mkfifo ${WORK}/pipe failed")
endif()

# (<args> | <exit> | <text stderr must contain>), ';' separating arguments.
set(error_cases
  "stats|${WORK}/missing.html|1|cannot read '${WORK}/missing.html': No such file or directory"
  "stats|${WORK}|1|is a directory"
  "stats|/dev/zero|1|cannot read '/dev/zero': it is a character device, not a regular file"
  "stats|${WORK}/pipe|1|cannot read '${WORK}/pipe': it is a named pipe, not a regular file"
  "tokens|--lang|sql|${WORK}/pipe|1|it is a named pipe, not a regular file"
  "tokens|${WORK}/pipe|${WORK}/link|1|it is a named pipe, not a regular file"
  "export|--lang|html|--format|text|${WORK}/pipe|1|it is a named pipe, not a regular file"
  "export|--lang|html|--format|text|/dev/zero|1|it is a character device, not a regular file"
  "stats|1|stats takes one FILE"
  "|1|no command given"
  "frobnicate|1|unknown command 'frobnicate'")
foreach(entry IN LISTS error_cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(POP_BACK fields expect)
  list(POP_BACK fields code)
  # A command that opened the pipe would wait for a writer: the timeout turns that into a failure.
  execute_process(COMMAND "${CLI}" ${fields} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  string(FIND "${err}" "${expect}" at)
  if(NOT rc EQUAL code OR at EQUAL -1 OR NOT out STREQUAL "")
    fail("quintor-cli ${fields}: exit ${rc} (want ${code})\nstdout: ${out}\nstderr: ${err}\nwant in stderr: ${expect}")
  endif()
endforeach()

# ---- tokens: one output line per stored line, "value:length" for each token on it.
set(HTML "${LANGUAGES}/html_js_vbs.script")
set(PLAIN "${LANGUAGES}/plain_text.script")
set(SQL "${LANGUAGES}/pl_sql.script")

# tokens_case(<name> <script> <content> <expected output>)
function(tokens_case name script content want)
  file(WRITE "${WORK}/${name}" "${content}")
  execute_process(COMMAND "${CLI}" tokens "${script}" "${WORK}/${name}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL want OR NOT err STREQUAL "")
    fail("tokens ${name}: exit ${rc}\n--- got\n${out}${err}--- want\n${want}")
  endif()
endfunction()

# A comment over two lines is split at the line end; CR LF, LF and CR all store one CR.
set(html_lines "5:1 4:1 6:1 16:1 15:1\n12:7\n12:5 15:1\n16:1\n")
tokens_case(html_crlf.html   "${HTML}"  "<p>x\r\n<!-- a\r\nb -->\r\ny"  "${html_lines}")
tokens_case(html_mixed.html  "${HTML}"  "<p>x\r\n<!-- a\nb -->\ry"       "${html_lines}")
# A run of line ends is one token that every line it ends gets a piece of.
tokens_case(plain.txt        "${PLAIN}" "ab\n\n\ncd"                    "1:2 2:1\n2:1\n2:1\n1:2\n")
# A 3000-character line is stored as two lines; its token is split where the store cut it.
tokens_case(plain_long.txt   "${PLAIN}" "${long}\r\nz"                  "1:2047\n1:953 2:1\n1:1\n")
tokens_case(sql.sql          "${SQL}"   "select 1; -- c\r\nEND"         "6:6 0:1 4:1 5:1 0:1 12:4 0:1\n7:3\n")
tokens_case(final_cr.sql     "${SQL}"   "x\r\n"                         "2:1 0:1\n")
tokens_case(empty.txt        "${PLAIN}" ""                              "")

# ---- check: "ok" or the compiler's first error, exactly as it reports it.
# check_case(<script path> <exit> <expected output>), run from WORK
function(check_case path code want)
  execute_process(COMMAND "${CLI}" check "${path}" WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL code OR NOT out STREQUAL want OR NOT err STREQUAL "")
    fail("check ${path}: exit ${rc} (want ${code})\n--- got\n${out}${err}--- want\n${want}")
  endif()
endfunction()

foreach(script IN ITEMS "${HTML}" "${PLAIN}" "${SQL}")
  check_case("${script}" 0 "ok\n")
endforeach()
file(WRITE "${WORK}/bad_string.script" "%%language\n  name = 5\n")
check_case("${WORK}/bad_string.script" 1 "** ERROR near line 2, Column 10: String value expected\n")
file(WRITE "${WORK}/bad_range.script" "%%language indentstep = 21")
check_case("${WORK}/bad_range.script" 1 "Range error, value outwith 0 .. 20\n")
# #include <...> looks in the script's own folder, wherever the tool is started from.
file(MAKE_DIRECTORY "${WORK}/lang")
file(WRITE "${WORK}/lang/part.inc" "%%language name = 'Included'\n")
file(WRITE "${WORK}/lang/with_include.script" "#include <part.inc>\n")
check_case("${WORK}/lang/with_include.script" 0 "ok\n")
check_case("lang/with_include.script" 0 "ok\n")

# (<args> | <exit> | <text stderr must contain>), ';' separating arguments.
set(language_errors
  "check|${WORK}/missing.script|1|cannot read '${WORK}/missing.script': No such file or directory"
  "check|1|check takes one SCRIPT"
  "tokens|${PLAIN}|1|tokens takes a SCRIPT (or --lang html"
  "tokens|--lang|cobol|${WORK}/plain.txt|1|unknown language 'cobol'"
  "compile|${HTML}|${WORK}/out.qlp|1|compile takes a SCRIPT, -o and an OUT file"
  "compile|${WORK}/bad_string.script|-o|${WORK}/bad.qlp|1|bad_string.script: ** ERROR near line 2, Column 10: String"
  "tokens|${PLAIN}|${WORK}/missing.txt|1|cannot read '${WORK}/missing.txt'"
  "tokens|${WORK}/missing.script|${WORK}/plain.txt|1|cannot read '${WORK}/missing.script'"
  "tokens|${WORK}/bad_string.script|${WORK}/plain.txt|1|bad_string.script: ** ERROR near line 2, Column 10: String")
foreach(entry IN LISTS language_errors)
  string(REPLACE "|" ";" fields "${entry}")
  list(POP_BACK fields expect)
  list(POP_BACK fields code)
  execute_process(COMMAND "${CLI}" ${fields} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${expect}" at)
  if(NOT rc EQUAL code OR at EQUAL -1 OR NOT out STREQUAL "")
    fail("quintor-cli ${fields}: exit ${rc} (want ${code})\nstdout: ${out}\nstderr: ${err}\nwant in stderr: ${expect}")
  endif()
endforeach()

# ---- compile writes a parser stream; tokens takes it, or a built-in language by name, as it takes a script.
execute_process(COMMAND "${CLI}" compile "${SQL}" -o "${WORK}/sql.qlp" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "" OR NOT EXISTS "${WORK}/sql.qlp")
  fail("compile: exit ${rc}\n${out}${err}")
endif()
set(sql_lines "6:6 0:1 4:1 5:1 0:1 12:4 0:1\n7:3\n")
foreach(language IN ITEMS "${WORK}/sql.qlp" "--lang;sql")
  execute_process(COMMAND "${CLI}" tokens ${language} "${WORK}/sql.sql" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL sql_lines OR NOT err STREQUAL "")
    fail("tokens ${language}: exit ${rc}\n--- got\n${out}${err}--- want\n${sql_lines}")
  endif()
endforeach()
execute_process(COMMAND "${CLI}" tokens --lang html "${WORK}/html_crlf.html" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL html_lines)
  fail("tokens --lang html: exit ${rc}\n--- got\n${out}${err}--- want\n${html_lines}")
endif()

execute_process(COMMAND "${CLI}" --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
foreach(command IN ITEMS "stats FILE" "check SCRIPT" "tokens SCRIPT FILE" "VALUE:LENGTH" "compile SCRIPT -o OUT"
                         "--lang html|text|sql")
  string(FIND "${out}" "${command}" at)
  if(NOT rc EQUAL 0 OR at EQUAL -1 OR NOT err STREQUAL "")
    fail("--help does not document '${command}': exit ${rc}\n${out}${err}")
  endif()
endforeach()

# ---- export: the editor's save forms. Run from the samples' folder, the page title is the bare name and
# the output is the expected export byte for byte.
foreach(sample IN ITEMS "page.html|html" "query.sql|sql" "notes.txt|text")
  string(REPLACE "|" ";" fields "${sample}")
  list(GET fields 0 file)
  list(GET fields 1 lang)
  foreach(format IN ITEMS rtf html)
    execute_process(COMMAND "${CLI}" export --lang ${lang} --format ${format} --date 2000-01-01 ${file}
                            -o "${WORK}/${file}.${format}"
                    WORKING_DIRECTORY "${EXPORTS}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    file(READ "${WORK}/${file}.${format}" got HEX)
    file(READ "${EXPORTS}/${file}.${format}" want HEX)
    if(NOT rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "" OR NOT got STREQUAL want)
      fail("export ${file} as ${format}: exit ${rc}, output differs from ${EXPORTS}/${file}.${format}\n${out}${err}")
    endif()
  endforeach()
endforeach()
# Text is saved with CR LF line ends whatever the file had; without -o it goes to standard output.
file(WRITE "${WORK}/mixed.txt" "a\nb\rc\r\nd")
execute_process(COMMAND "${CLI}" export --lang text --format text "${WORK}/mixed.txt"
                OUTPUT_FILE "${WORK}/mixed.out" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(READ "${WORK}/mixed.out" got HEX)
# a CR LF b CR LF c CR LF d
if(NOT rc EQUAL 0 OR NOT got STREQUAL "610d0a620d0a630d0a64" OR NOT err STREQUAL "")
  fail("export as text: exit ${rc}\n--- got (hex)\n${got}${err}")
endif()
# The date line says the date asked for, and today's without one.
execute_process(COMMAND "${CLI}" export --format html "${WORK}/mixed.txt" --lang sql --date "1 May"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}" "<META NAME=\"Date\" CONTENT=\"1 May\">" at)
if(NOT rc EQUAL 0 OR at EQUAL -1)
  fail("export --date: exit ${rc}\n${out}${err}")
endif()
string(TIMESTAMP today "%Y-%m-%d")
execute_process(COMMAND "${CLI}" export --lang html --format html "${WORK}/mixed.txt"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}" "<META NAME=\"Date\" CONTENT=\"${today}\">" at)
if(NOT rc EQUAL 0 OR at EQUAL -1)
  fail("export without --date: exit ${rc}, no date ${today}\n${out}${err}")
endif()

set(export_errors
  "export|1|export takes --lang html"
  "export|--lang|html|${WORK}/mixed.txt|1|export takes --lang"
  "export|--lang|cobol|--format|rtf|${WORK}/mixed.txt|1|unknown language 'cobol'"
  "export|--lang|html|--format|pdf|${WORK}/mixed.txt|1|unknown format 'pdf' (html, rtf or text)"
  "export|--lang|html|--format|rtf|${WORK}/mixed.txt|--frob|1|unknown option '--frob'"
  "export|--lang|html|--format|rtf|${WORK}/mixed.txt|-o|1|-o needs a value"
  "export|--lang|html|--format|rtf|${WORK}/mixed.txt|${WORK}/mixed.txt|1|export takes one FILE"
  "export|--lang|html|--format|rtf|${WORK}/missing.txt|1|cannot read '${WORK}/missing.txt': No such file or directory"
  "export|--lang|html|--format|rtf|${WORK}|1|is a directory"
  "export|--lang|html|--format|rtf|${WORK}/mixed.txt|-o|${WORK}/no/such/dir/out.rtf|1|out.rtf")
foreach(entry IN LISTS export_errors)
  string(REPLACE "|" ";" fields "${entry}")
  list(POP_BACK fields expect)
  list(POP_BACK fields code)
  execute_process(COMMAND "${CLI}" ${fields} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${expect}" at)
  if(NOT rc EQUAL code OR at EQUAL -1 OR NOT out STREQUAL "")
    fail("quintor-cli ${fields}: exit ${rc} (want ${code})\nstdout: ${out}\nstderr: ${err}\nwant in stderr: ${expect}")
  endif()
endforeach()
execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE out)
string(FIND "${out}" "export --lang html|text|sql --format html|rtf|text FILE [-o OUT]" at)
if(at EQUAL -1)
  fail("--help does not document export\n${out}")
endif()

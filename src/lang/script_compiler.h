// The language-script compiler: reads a script through the lexer and fills a language's compiled tables
// and its settings (names, colours, effects, style map, key map, templates, auto-replace, keyword
// tables).
#pragma once

#include <string>

namespace quintor {

class TLanguageTables;
class TSM_Settings;
class TStream;

// Clears the tables and resets the settings, then compiles the script read from its start.
// baseDirectory is the folder of the script file, where `#include` looks. Errors found in the script are
// ESYM_COMP_ERROR "** ERROR near line L, Column C: ..."; errors of the tables and settings (duplicate
// keywords outside %%words, range errors, tab stops, clashing key bindings, keyword-table states) keep
// their own text and class. A failed compile leaves the tables partly filled. On success the tables'
// keyword-table keywords are those the settings built.
void CompileScript(TLanguageTables& tables, TSM_Settings& settings, TStream& script, const std::string& baseDirectory);

}  // namespace quintor

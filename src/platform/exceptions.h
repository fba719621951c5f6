// The exception classes of the control, its languages and the platform stand-ins.
// Every failure the engine reports is one of these; the message is a user-readable text.
#pragma once

#include <stdexcept>
#include <string>

namespace quintor {

// Root of every exception the engine raises (the base "Exception" class of the object model).
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  // Raises with the numbered message text of the string table.
  static std::string Res(int id);
};

#define QUINTOR_EXCEPTION(Name, Base)                                        \
  class Name : public Base {                                                 \
   public:                                                                   \
    explicit Name(const std::string& message) : Base(message) {}             \
    static Name FromRes(int id) { return Name(Exception::Res(id)); }         \
  }

QUINTOR_EXCEPTION(EStreamError, Exception);
QUINTOR_EXCEPTION(EFOpenError, EStreamError);
QUINTOR_EXCEPTION(EFCreateError, EStreamError);
QUINTOR_EXCEPTION(EReadError, EStreamError);
QUINTOR_EXCEPTION(EWriteError, EStreamError);
QUINTOR_EXCEPTION(EStringListError, Exception);
QUINTOR_EXCEPTION(EOutOfMemory, Exception);

QUINTOR_EXCEPTION(ECodeMemo, Exception);
QUINTOR_EXCEPTION(EKeywords, ECodeMemo);
QUINTOR_EXCEPTION(ESYM_COMP_ERROR, ECodeMemo);
QUINTOR_EXCEPTION(EKeyControllerException, ECodeMemo);
QUINTOR_EXCEPTION(EAmbigiousKeyPair, EKeyControllerException);
QUINTOR_EXCEPTION(EFileSaveError, ECodeMemo);
QUINTOR_EXCEPTION(ECodeMemoParserError, Exception);
QUINTOR_EXCEPTION(ECompressorException, Exception);
QUINTOR_EXCEPTION(ElzhException, ECompressorException);

#undef QUINTOR_EXCEPTION

}  // namespace quintor

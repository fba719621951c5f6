// Stream forms as byte strings: what an object writes, and reading bytes back into one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/stream.h"

namespace quintor::test {

template <class T>
std::string SavedBytes(const T& object) {
  TMemoryStream out;
  object.SaveToStream(out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

template <class T>
void LoadBytes(T& object, const std::string& bytes) {
  TReadOnlyMemoryStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  object.LoadFromStream(in);
}

}  // namespace quintor::test

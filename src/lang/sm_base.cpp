/*
 * Every persistent object gets copying through its stream form: Clone and Assign write to a memory
 * stream, rewind it and read it back, so a subclass only has to provide SaveToStream,
 * LoadFromStream and NewInstance.
 */
#include "lang/sm_base.h"

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {

std::unique_ptr<TSM_Base> TSM_Base::NewInstance() const { return std::make_unique<TSM_Base>(); }

std::unique_ptr<TSM_Base> TSM_Base::Clone() const {
  std::unique_ptr<TSM_Base> copy = NewInstance();
  TMemoryStream buffer;
  SaveToStream(buffer);
  // The stream has to be rewound, or the load would start at the end of what was just written.
  buffer.SetPosition(0);
  copy->LoadFromStream(buffer);
  return copy;
}

void TSM_Base::Assign(const TSM_Base* source) {
  if (source == nullptr) throw ECodeMemo("Cannot assign a nil to " + ClassName());
  if (source == this) return;
  TMemoryStream buffer;
  source->SaveToStream(buffer);
  buffer.SetPosition(0);
  LoadFromStream(buffer);
}

void TSM_Base::SaveToStream(TStream& /*stream*/) const {}

void TSM_Base::LoadFromStream(TStream& /*stream*/) {}

}  // namespace quintor

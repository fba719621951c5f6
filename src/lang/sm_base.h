// The base of every persistent object of the language engine (and of the key bindings): an object
// that can write itself to a binary stream and read itself back, and so copy itself through one.
#pragma once

#include <memory>
#include <string>

namespace quintor {

class TStream;

class TSM_Base {
 public:
  TSM_Base() = default;
  virtual ~TSM_Base() = default;
  TSM_Base(const TSM_Base&) = delete;
  TSM_Base& operator=(const TSM_Base&) = delete;

  // A new object of the same class holding a copy of this one (made through a memory stream).
  [[nodiscard]] virtual std::unique_ptr<TSM_Base> Clone() const;
  // Copies source into this object through a memory stream. Raises ECodeMemo "Cannot assign a %s to %s"
  // when source is none.
  virtual void Assign(const TSM_Base* source);
  virtual void SaveToStream(TStream& stream) const;
  virtual void LoadFromStream(TStream& stream);

  // The class name used in messages.
  [[nodiscard]] virtual std::string ClassName() const { return "TSM_Base"; }

 protected:
  // An empty object of the same class; every concrete class overrides it so that Clone works.
  [[nodiscard]] virtual std::unique_ptr<TSM_Base> NewInstance() const;
};

}  // namespace quintor

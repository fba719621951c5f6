// An object that follows one segment through edits. The store keeps its back reference current.
#pragma once

namespace quintor {

class TLineNode;

class TLineTrack {
 public:
  virtual ~TLineTrack() = default;
  [[nodiscard]] TLineNode* Segment() const noexcept { return segment_; }

 private:
  friend class TTextStore;
  TLineNode* segment_ = nullptr;
};

}  // namespace quintor

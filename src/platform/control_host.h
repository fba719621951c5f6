// The window services an editor control asks of whatever shows it. The Qt widget implements it; tests
// and headless tools use the defaults, which do nothing.
#pragma once

namespace quintor {

class TControlHost {
 public:
  virtual ~TControlHost() = default;
  virtual void Beep() {}
  virtual void InvalidateAll() {}
};

// The host of a control that is not shown anywhere.
TControlHost& HeadlessHost() noexcept;

}  // namespace quintor

#include "platform/control_host.h"

namespace quintor {

TControlHost& HeadlessHost() noexcept {
  static TControlHost host;
  return host;
}

}  // namespace quintor

/*
 * The default metrics and the shared host are function-local statics, built on first use.
 */
#include "platform/control_host.h"

namespace quintor {

const TFontMetrics& TControlHost::Metrics() const {
  static const THeadlessFixedMetrics metrics;
  return metrics;
}

TControlHost& HeadlessHost() noexcept {
  static TControlHost host;
  return host;
}

}  // namespace quintor

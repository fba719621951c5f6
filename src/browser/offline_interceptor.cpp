#include "browser/offline_interceptor.h"

#include <QWebEngineUrlRequestInfo>

namespace quintor {

bool TOfflineInterceptor::IsLocal(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == u"file" || scheme == u"data" || scheme == u"qrc" || scheme == u"about") return true;
  if (scheme == u"blob") {
    // A blob URL carries the origin of the page that made it: "blob:file:///…" or, for a page whose
    // origin is opaque (a local file by default), "blob:null/…".
    const QString origin = url.path();
    return origin.startsWith(u"file:") || origin.startsWith(u"qrc:") || origin.startsWith(u"null/");
  }
  return false;
}

void TOfflineInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (offline_.load() && !IsLocal(info.requestUrl())) info.block(true);
}

}  // namespace quintor

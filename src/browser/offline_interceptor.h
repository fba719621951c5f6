// Refuses, while the browser is offline, every request that would leave this machine.
#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <atomic>

namespace quintor {

class TOfflineInterceptor final : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

  // Local: a file, data, qrc or about URL, or a blob made by a local page. Everything else (http, https,
  // ws, wss, ftp, and schemes not known here) counts as remote.
  [[nodiscard]] static bool IsLocal(const QUrl& url);

  [[nodiscard]] bool Offline() const noexcept { return offline_.load(); }
  void SetOffline(bool offline) noexcept { offline_.store(offline); }

  // Page loads, sub-resources, fetch and XMLHttpRequest, and WebSocket handshakes all pass through here.
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  // Atomic: the engine may ask from a thread of its own.
  std::atomic<bool> offline_{false};
};

}  // namespace quintor

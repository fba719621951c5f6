// An HTTP server on 127.0.0.1 that writes down every connection and request line it gets: it answers
// "/page" with a page titled "Remote page", other paths with a short text, and refuses WebSocket
// handshakes (so that the page sees them fail quickly).
#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace quintor::test {

class TLoopbackServer final : public QObject {
  Q_OBJECT

 public:
  TLoopbackServer();

  [[nodiscard]] bool Listening() const { return server_.isListening(); }
  // "scheme://127.0.0.1:port" + path.
  [[nodiscard]] QString Url(const QString& scheme, const QString& path) const;
  [[nodiscard]] int Connections() const noexcept { return connections_; }
  // "GET /path" for each request, in arrival order.
  [[nodiscard]] const QStringList& Requests() const noexcept { return requests_; }
  void Clear();

 private:
  void Accept();
  void Read(QTcpSocket* socket);

  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> pending_;
  int connections_ = 0;
  QStringList requests_;
};

}  // namespace quintor::test

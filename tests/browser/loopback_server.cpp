/*
 * Serves HTTP on a free loopback port, one request per connection. Accept wires each new socket to
 * Read. Read gathers bytes in pending_ until a whole request head has arrived, records its method
 * and path, writes a fixed reply and closes. The disconnect handler frees that socket's buffer and
 * the socket itself.
 */
#include "browser/loopback_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace quintor::test {

TLoopbackServer::TLoopbackServer() {
  connect(&server_, &QTcpServer::newConnection, this, &TLoopbackServer::Accept);
  // Port 0 lets the system pick a free port, which Url then reads back.
  server_.listen(QHostAddress::LocalHost, 0);
}

QString TLoopbackServer::Url(const QString& scheme, const QString& path) const {
  return scheme + QStringLiteral("://127.0.0.1:") + QString::number(server_.serverPort()) + path;
}

void TLoopbackServer::Clear() {
  connections_ = 0;
  requests_.clear();
}

void TLoopbackServer::Accept() {
  // One newConnection signal can stand for several sockets, so the queue is drained.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    ++connections_;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      pending_.remove(socket);
      socket->deleteLater();
    });
  }
}

void TLoopbackServer::Read(QTcpSocket* socket) {
  QByteArray& buffer = pending_[socket];
  buffer += socket->readAll();
  const auto end = buffer.indexOf("\r\n\r\n");
  if (end < 0) return;
  const QByteArray head = buffer.left(end);
  // The head and its four-byte blank line are dropped; any body is ignored.
  buffer.remove(0, end + 4);
  // "GET /page HTTP/1.1" gives "GET" and "/page"; a line with no space gives an empty path.
  const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
  const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
  requests_ << QString::fromLatin1(words.value(0)) + u' ' + path;

  QByteArray status = "200 OK";
  QByteArray type = "text/plain";
  QByteArray body = "ok";
  if (head.toLower().contains("upgrade: websocket")) {
    status = "403 Forbidden";
  } else if (path == u"/page") {
    type = "text/html";
    body = "<html><head><title>Remote page</title></head><body>remote</body></html>";
  }
  socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                "\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body);
  socket->disconnectFromHost();
}

}  // namespace quintor::test

/*
 * Carries one file name from a later copy of the program to the first copy over a local socket. On
 * the first copy's side, TInstanceServer accepts each connection and makes the socket its child.
 * It waits until a four-byte big-endian count and that many name bytes have arrived, answers '1'
 * and passes the name to on_name_. On the later copy's side, SendToFirstCopy connects, retrying
 * while the server is not up yet, writes the frame and waits for the answer. One deadline covers
 * all of these steps.
 */
#include "platform/qt/instance_channel.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <exception>

#include "platform/instance_lock.h"

namespace quintor {
namespace {

constexpr qsizetype kHeaderBytes = 4;
// A sender that connects and never finishes its name must not hold a connection for ever.
constexpr int kIncompleteNameMs = 10000;
// Pause between connection attempts while the first copy is still starting.
constexpr int kRetryPauseMs = 50;

// Example: "ab" becomes the bytes 00 00 00 02 'a' 'b'. Callers keep the size within
// kMaxHandOverBytes, so the cast to 32 bits never truncates.
QByteArray Frame(const std::string& name) {
  const auto count = static_cast<std::uint32_t>(name.size());
  QByteArray frame;
  frame.reserve(kHeaderBytes + static_cast<qsizetype>(name.size()));
  for (int shift = 24; shift >= 0; shift -= 8) frame.append(static_cast<char>((count >> shift) & 0xFF));
  frame.append(name.data(), static_cast<qsizetype>(name.size()));
  return frame;
}

// Reads the first four bytes as a big-endian count; 00 00 01 00 gives 256. The buffer must hold at
// least kHeaderBytes bytes.
std::uint32_t HeaderCount(const QByteArray& buffer) {
  std::uint32_t count = 0;
  for (int i = 0; i < kHeaderBytes; ++i) count = (count << 8) | static_cast<unsigned char>(buffer[i]);
  return count;
}

}  // namespace

TInstanceServer::TInstanceServer(std::string socket_path,
                                 std::function<void(const std::string&)> on_name, QObject* parent)
    : QObject(parent),
      socket_path_(std::move(socket_path)),
      on_name_(std::move(on_name)),
      server_(new QLocalServer(this)) {
  QObject::connect(server_, &QLocalServer::newConnection, this, [this] { Accept(); });
}

TInstanceServer::~TInstanceServer() { Stop(); }

void TInstanceServer::Listen() {
  const QString path = QString::fromStdString(socket_path_);
  // Deletes a socket file left by a dead copy; listen would fail on it otherwise.
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    throw EInstanceError("Cannot listen on " + socket_path_ + ": " +
                         server_->errorString().toStdString());
  }
}

void TInstanceServer::Stop() {
  if (!server_->isListening()) return;
  server_->close();  // also removes the socket file
  // Only sockets reparented in Accept are found here; aborting them unanswered makes their senders
  // fail.
  for (QLocalSocket* socket : findChildren<QLocalSocket*>()) socket->abort();
}

bool TInstanceServer::IsListening() const noexcept { return server_->isListening(); }

void TInstanceServer::Accept() {
  // Drains every pending connection, since one newConnection signal may stand for several.
  // Reparenting lets Stop find the socket and ties its lifetime to the server.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The timer lives in the socket's context, so it is cancelled if the socket goes first. Any
    // connection still open after the limit is aborted, whether or not its name was complete.
    QTimer::singleShot(kIncompleteNameMs, socket, [socket] { socket->abort(); });
    // Bytes may have come with the connection, before readyRead was connected.
    if (socket->bytesAvailable() > 0) ReadFrom(socket);
  }
}

void TInstanceServer::ReadFrom(QLocalSocket* socket) {
  // The socket keeps what has come; nothing is taken off until the whole name is there.
  if (socket->bytesAvailable() < kHeaderBytes) return;
  // peek leaves the header in the socket, so a later call reads it again once more bytes arrive.
  const std::uint32_t count = HeaderCount(socket->peek(kHeaderBytes));
  // An oversized count is dropped without an answer, so its sender reports failure.
  if (count > kMaxHandOverBytes) {
    socket->abort();
    return;
  }
  if (socket->bytesAvailable() < kHeaderBytes + static_cast<qsizetype>(count)) return;
  const QByteArray buffer = socket->read(kHeaderBytes + static_cast<qsizetype>(count));
  // One name per connection: the answer goes out before the name is handed on, and the sender
  // closes.
  socket->write("1", 1);
  socket->flush();
  // Later bytes on this connection are ignored: one name per connection.
  QObject::disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
  // An exception from the callback is logged here and never leaves the slot.
  try {
    // Built from an explicit length, so the name may be empty and keeps any byte.
    on_name_(std::string(buffer.constData() + kHeaderBytes, count));
  } catch (const std::exception& e) {
    qWarning("Handing over a file failed: %s", e.what());
  } catch (...) {
    qWarning("Handing over a file failed.");
  }
}

bool SendToFirstCopy(const std::string& socket_path, const std::string& name,
                     std::chrono::milliseconds bound, std::string* error) {
  // One deadline spans connecting, writing and waiting for the answer.
  const QDeadlineTimer deadline(bound);
  const QString path = QString::fromStdString(socket_path);
  const auto fail = [error](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  if (name.size() > kMaxHandOverBytes) return fail("The file name is too long to hand over.");

  QLocalSocket socket;
  for (;;) {
    socket.connectToServer(path);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    const QLocalSocket::LocalSocketError reason = socket.error();
    // Only a missing or refusing server counts as "still starting"; any other error fails at once.
    const bool starting = reason == QLocalSocket::ServerNotFoundError ||
                          reason == QLocalSocket::ConnectionRefusedError;
    // A retry is only worth it while more than one pause is left before the deadline.
    if (!starting || deadline.remainingTime() <= kRetryPauseMs) {
      return fail("The running copy does not answer at " + socket_path + ": " +
                  socket.errorString().toStdString());
    }
    // Resets the failed socket before the next connectToServer.
    socket.abort();
    QThread::msleep(kRetryPauseMs);
  }

  const QByteArray frame = Frame(name);
  socket.write(frame);
  // Waits until every byte is written, each wait bounded by the time left.
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
      return fail("Cannot send the file name to the running copy: " +
                  socket.errorString().toStdString());
    }
  }
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      return fail("The running copy did not confirm the file name.");
    }
  }
  char answer = 0;
  // Anything but exactly the byte '1' counts as failure.
  if (socket.read(&answer, 1) != 1 || answer != '1') {
    return fail("The running copy gave an unexpected answer.");
  }
  socket.disconnectFromServer();
  return true;
}

}  // namespace quintor

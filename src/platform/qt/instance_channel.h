// The channel that carries a later copy's file name to the first copy, over a local socket in the
// instance folder (platform/instance_lock.h).
//
// Framing: the name's bytes (UTF-8, as the caller gives them; file names may hold any byte but NUL,
// newlines included, which is why there is no line framing) preceded by their count as four bytes,
// most significant first. An empty name is allowed. The first copy answers the single byte '1' as
// soon as the whole name has arrived, before it does anything with it.
//
// Writing the name into the store's hand-over value as well (the old mailbox, kept for tools that
// read it) is the caller's business before it sends; the first copy never opens names from there.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace quintor {

// The longest name the first copy accepts; a longer count means a confused or hostile sender.
inline constexpr std::uint32_t kMaxHandOverBytes = 64 * 1024;

// The first copy's end. Must only be made by the copy that holds the instance lock: Listen removes a
// socket file left by a copy that died, which would cut off a live first copy.
class TInstanceServer : public QObject {
 public:
  // on_name receives every name in the order the names arrive; it should only queue it.
  TInstanceServer(std::string socket_path, std::function<void(const std::string&)> on_name,
                  QObject* parent = nullptr);
  ~TInstanceServer() override;
  TInstanceServer(const TInstanceServer&) = delete;
  TInstanceServer& operator=(const TInstanceServer&) = delete;

  // Starts listening; raises EInstanceError with the reason when it cannot.
  void Listen();
  // Stops accepting names (the close is committed) and removes the socket file; connections that
  // are open are dropped unanswered, so their senders report the failure.
  void Stop();
  [[nodiscard]] bool IsListening() const noexcept;

 private:
  void Accept();
  void ReadFrom(QLocalSocket* socket);

  std::string socket_path_;
  std::function<void(const std::string&)> on_name_;
  QLocalServer* server_;  // child of this object
};

// The later copy's end: sends name and waits for the answer, in all at most bound. While the socket
// is missing or refuses (the first copy holds the lock but is still starting) it tries again until
// the bound. Blocking; needs no event loop. Returns true when the first copy answered '1'; otherwise
// false with the reason in *error (for the message before a non-zero exit).
[[nodiscard]] bool SendToFirstCopy(const std::string& socket_path, const std::string& name,
                                   std::chrono::milliseconds bound, std::string* error);

}  // namespace quintor

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "tests/support/bluetooth/fake_karvo_bluetooth_plugin.h"

namespace tevra::test {

// A sensor's command shell at the far end of the fake plug-in. Greets on connect (or late, twice, never),
// accepts "auth=<secret>" with "ready", answers request lines with "<verb>=<payload>!!END" or
// "error=<message>!!END", split and delayed as scripted. Fails the running test when a request line
// carries a CR or LF of its own. All timing is on the current scheduler (virtual time in tests).
class FakeSensor : public FakeBluetoothPeer {
 public:
  enum class Greeting { onConnect, late, twice, never };
  struct Reply {
    std::string payload;
    bool error = false;
  };
  using Handler = std::function<Reply(const std::string& args)>;

  struct Script {
    Greeting greeting = Greeting::onConnect;
    base::async::Millis greetingDelay{0};  // for Greeting::late
    std::string beforeGreeting;            // noise sent ahead of the greeting
    bool sendReady = true;
    base::async::Millis replyDelay{0};
    // Sizes of the first chunks of every reply; the rest goes in one last chunk.
    std::vector<std::size_t> chunkSizes;
    // Close the link once this many reply bytes were sent.
    std::optional<std::size_t> cutAfter;
    // Each reply chunk starts with a character and an erase byte that deletes it.
    bool eraseNoise = false;
  };

  FakeSensor(FakeKarvoBluetoothPlugin& plugin, std::string address, std::string secret);
  ~FakeSensor() override;

  Script script;
  void on(const std::string& verb, Handler handler);
  // "bash" runs its arguments with `bash -c` in `folder`; the payload is stdout and stderr.
  void enableBash(std::filesystem::path folder);
  // The bare request line "bash" starts a `bash -s` in `folder`; from then on every line received goes to
  // its standard input and the output it produced for that line comes back as one chunk.
  void enablePassthrough(std::filesystem::path folder);
  // The same session answered by `table` (one call per input line, its text sent back as one chunk): no process.
  void enablePassthrough(std::function<std::string(const std::string& line)> table);
  bool passthroughRunning() const { return shellPid_ > 0 || tableShellRunning_; }

  // Every complete line received, the auth answers included.
  const std::vector<std::string>& lines() const { return lines_; }
  // The request lines (auth answers left out).
  std::vector<std::string> requests() const;
  int authAnswers() const { return authAnswers_; }
  // Virtual times at which auth answers arrived.
  const std::vector<base::async::TimePoint>& authTimes() const { return authTimes_; }
  int connections() const { return connections_; }
  std::optional<std::int64_t> connectionId() const { return id_; }

  void connected(std::int64_t id) override;
  void received(std::int64_t id, const engine::Bytes& bytes) override;
  void disconnected(std::int64_t id) override;

 private:
  void send(const std::string& text, base::async::Millis after);
  void answer(const std::string& line);
  void sendReply(const std::string& wire);
  void startShell();
  void feedShell(const std::string& line);
  void stopShell();

  FakeKarvoBluetoothPlugin& plugin_;
  std::string address_;
  std::string secret_;
  std::map<std::string, Handler> handlers_;
  std::optional<std::filesystem::path> bashFolder_;
  std::optional<std::filesystem::path> passthroughFolder_;
  std::function<std::string(const std::string&)> passthroughTable_;
  bool tableShellRunning_ = false;
  int shellPid_ = -1;
  int shellIn_ = -1;
  int shellOut_ = -1;
  std::optional<std::int64_t> id_;
  std::string pendingBytes_;
  bool authenticated_ = false;
  std::vector<std::string> lines_;
  int authAnswers_ = 0;
  std::vector<base::async::TimePoint> authTimes_;
  int connections_ = 0;
  std::vector<base::async::TimerHandle> timers_;
};

}  // namespace tevra::test

/*
 * Acts as a sensor's line-based shell behind the fake plug-in. Incoming bytes are cut into lines,
 * and each goes to answer or, once a pass-through session runs, to a real bash or a table. Replies
 * pass through sendReply, which splits them as scripted, and then send, which emits at once or
 * after a delay on the current scheduler. The id of the current connection ties this together:
 * bytes and disconnects for another id are ignored, and send does nothing without one.
 */
#include "tests/support/bluetooth/fake_sensor.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>

namespace tevra::test {

using base::async::Millis;
using base::async::Scheduler;

namespace {
// Makes the shell read the text literally. Within single quotes a quote can't be escaped, so it's
// becomes 'it'\''s': close, add an escaped quote, open again.
std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}
}  // namespace

FakeSensor::FakeSensor(FakeKarvoBluetoothPlugin& plugin, std::string address, std::string secret)
    : plugin_(plugin), address_(std::move(address)), secret_(std::move(secret)) {
  plugin_.attachPeer(address_, this);
}

FakeSensor::~FakeSensor() {
  stopShell();
  // The plug-in holds a raw pointer to this object, so it must be cleared before the object goes.
  plugin_.attachPeer(address_, nullptr);
}

void FakeSensor::enablePassthrough(std::filesystem::path folder) { passthroughFolder_ = std::move(folder); }
void FakeSensor::enablePassthrough(std::function<std::string(const std::string& line)> table) {
  passthroughTable_ = std::move(table);
}

// One pipe feeds the child's input, the other brings back its output and errors together. If a
// pipe can't be made, shellPid_ stays -1 and no session counts as running.
void FakeSensor::startShell() {
  int in[2], out[2];
  if (::pipe(in) != 0) return;
  if (::pipe(out) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    // The child leaves through _exit, because a normal exit would run the test program's own
    // cleanup a second time.
    if (::chdir(passthroughFolder_->c_str()) != 0) ::_exit(126);
    ::execlp("bash", "bash", "-s", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // With the child's pipe ends closed on this side, a read reports the end once the shell is gone,
  // which stops the loop in feedShell.
  shellPid_ = pid;
  shellIn_ = in[1];
  shellOut_ = out[0];
}

// The line, then a marker echo; everything read up to the marker is that line's output. Blocking on
// the pipe keeps the result independent of how fast the shell is.
void FakeSensor::feedShell(const std::string& line) {
  static const std::string kMarker = "__fake_sensor_turn_done__";
  const std::string input = line + "\necho " + kMarker + "\n";
  if (::write(shellIn_, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return;
  std::string out;
  std::array<char, 4096> buf{};
  for (;;) {
    // Searches all the output so far, so a marker split over two reads is still found.
    const auto at = out.find(kMarker + "\n");
    if (at != std::string::npos) {
      out.resize(at);
      break;
    }
    const ssize_t n = ::read(shellOut_, buf.data(), buf.size());
    if (n <= 0) break;
    out.append(buf.data(), static_cast<std::size_t>(n));
  }
  if (!out.empty()) send(out, script.replyDelay);
}

void FakeSensor::stopShell() {
  // Lets both a disconnect and the destructor call this, whether or not a shell was started.
  if (shellPid_ <= 0) return;
  ::close(shellIn_);
  ::close(shellOut_);
  ::kill(shellPid_, SIGTERM);
  ::waitpid(shellPid_, nullptr, 0);
  shellPid_ = shellIn_ = shellOut_ = -1;
}

void FakeSensor::on(const std::string& verb, Handler handler) { handlers_[verb] = std::move(handler); }

void FakeSensor::enableBash(std::filesystem::path folder) { bashFolder_ = std::move(folder); }

std::vector<std::string> FakeSensor::requests() const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.rfind("auth=", 0) != 0) out.push_back(l);
  return out;
}

// Without a delay the text is emitted within this call. A delayed text keeps the id it was meant
// for, so it can't turn up on a later connection.
void FakeSensor::send(const std::string& text, Millis after) {
  auto id = id_;
  if (!id) return;
  auto* plugin = &plugin_;
  if (after.count() == 0) {
    plugin->emitRead(*id, text);
    return;
  }
  auto handle = Scheduler::current().after(after, [plugin, id, text] { plugin->emitRead(*id, text); });
  timers_.push_back(std::move(handle));
}

void FakeSensor::connected(std::int64_t id) {
  id_ = id;
  ++connections_;
  // Login state and unfinished input belong to one link. The recorded lines and the counters go on
  // over all links.
  authenticated_ = false;
  pendingBytes_.clear();
  if (!script.beforeGreeting.empty()) send(script.beforeGreeting, Millis(0));
  switch (script.greeting) {
    case Greeting::onConnect:
      send("auth\r\n", Millis(0));
      break;
    case Greeting::late:
      send("auth\r\n", script.greetingDelay);
      break;
    case Greeting::twice:
      send("auth\r\n", Millis(0));
      send("auth\r\n", Millis(0));
      break;
    case Greeting::never:
      break;
  }
}

void FakeSensor::disconnected(std::int64_t id) {
  if (id_ != id) return;
  id_.reset();
  tableShellRunning_ = false;
  stopShell();
}

// A write may hold part of a line or several lines; an unfinished one waits for more bytes. The
// mode is checked again for each line, because "bash\r\nls\n" in one write starts a session and
// then feeds it "ls".
void FakeSensor::received(std::int64_t id, const engine::Bytes& bytes) {
  if (id_ != id) return;
  pendingBytes_.append(bytes.begin(), bytes.end());
  for (;;) {
    if (shellPid_ > 0 || tableShellRunning_) {
      // Raw shell input: lines end with LF, a CR before it is dropped.
      auto end = pendingBytes_.find('\n');
      if (end == std::string::npos) return;
      std::string line = pendingBytes_.substr(0, end);
      pendingBytes_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
      if (tableShellRunning_) {
        if (auto out = passthroughTable_(line); !out.empty()) send(out, script.replyDelay);
      } else {
        feedShell(line);
      }
      continue;
    }
    auto end = pendingBytes_.find("\r\n");
    if (end == std::string::npos) break;
    std::string line = pendingBytes_.substr(0, end);
    pendingBytes_.erase(0, end + 2);
    // Lines are cut at CR LF, so "a\nb\r\n" arrives here as one line with a break inside. The test
    // fails, but the line is still answered.
    if (line.find_first_of("\r\n") != std::string::npos) ADD_FAILURE() << "a request line carries a line break";
    lines_.push_back(line);
    answer(line);
  }
  // No CR LF is left at this point, so a remaining LF has no CR before it. A CR at the end is
  // fine, since its LF may come with the next write.
  if (pendingBytes_.find('\n') != std::string::npos) ADD_FAILURE() << "a line feed outside a line ending";
}

void FakeSensor::answer(const std::string& line) {
  if (line.rfind("auth=", 0) == 0) {
    ++authAnswers_;
    authTimes_.push_back(Scheduler::current().now());
    // A wrong secret gets no reply at all, and a right one sent again gets no second "ready". Both
    // are still counted and timed.
    if (line.substr(5) == secret_ && !authenticated_) {
      authenticated_ = true;
      if (script.sendReady) send("ready\r\n", Millis(0));
    }
    return;
  }
  if (!authenticated_) return;
  // Only the bare word starts a session; "bash=ls" goes on to the verbs below. The table wins over
  // a folder if both are set.
  if (line == "bash" && passthroughTable_) {
    tableShellRunning_ = true;
    return;
  }
  if (line == "bash" && passthroughFolder_) {
    startShell();
    return;
  }
  // Splits at the first equals sign, so "bash=a=b" gives the verb "bash" and the arguments "a=b".
  // Without one, the whole line is the verb.
  const auto eq = line.find('=');
  const std::string verb = line.substr(0, eq);
  const std::string args = eq == std::string::npos ? std::string() : line.substr(eq + 1);
  Reply reply;
  // A handler set for "bash" takes the place of the built-in one.
  if (auto h = handlers_.find(verb); h != handlers_.end()) {
    reply = h->second(args);
  } else if (verb == "bash" && bashFolder_) {
    // The arguments are quoted as a whole, so the inner bash gets them as a single script. popen
    // reads standard output only, hence the redirection.
    const std::string cmd = "cd " + shellQuote(bashFolder_->string()) + " && bash -c " + shellQuote(args) + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      std::array<char, 4096> buf{};
      std::size_t n;
      while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
      ::pclose(p);
    }
    reply.payload = out;
  } else {
    reply = Reply{"unknown command", true};
  }
  // An error reply leaves the verb out: "error=unknown command!!END".
  sendReply((reply.error ? std::string("error=") : verb + "=") + reply.payload + "!!END");
}

void FakeSensor::sendReply(const std::string& wire) {
  std::vector<std::string> chunks;
  std::size_t pos = 0;
  // Ten bytes with the sizes 3 and 4 go out as 3, 4 and a last chunk of 3. Sizes beyond the end of
  // the reply are not used.
  for (auto size : script.chunkSizes) {
    if (pos >= wire.size()) break;
    chunks.push_back(wire.substr(pos, size));
    pos += size;
  }
  if (pos < wire.size()) chunks.push_back(wire.substr(pos));
  std::size_t sent = 0;
  for (auto& c : chunks) {
    // With those chunks and cutAfter at 5, the first goes out whole, the second would reach 7 and
    // is shortened to 2, and the third is never sent.
    if (script.cutAfter && sent + c.size() > *script.cutAfter) {
      c.resize(*script.cutAfter - sent);
      if (!c.empty()) send(c, script.replyDelay);
      auto id = id_;
      auto* plugin = &plugin_;
      // The end goes through a timer even without a delay, so it follows the text, which send then
      // emits at once.
      timers_.push_back(Scheduler::current().after(script.replyDelay, [plugin, id] {
        if (id) plugin->endRead(*id);
      }));
      return;
    }
    sent += c.size();
    // The two noise bytes are not added to sent, so cutAfter counts reply bytes alone.
    send(script.eraseNoise ? "#\x08" + c : c, script.replyDelay);
  }
}

}  // namespace tevra::test

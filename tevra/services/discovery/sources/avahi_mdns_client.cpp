/*
 * Looks up PTR and SRV records over mDNS through the Avahi daemon, with callbacks driven by the
 * GLib main loop. start must succeed before a lookup; each lookup opens a record browser, collects
 * distinct answers and resumes its waiting coroutine when a timer or a failure ends it. The client
 * tracks open lookups so that a lost daemon or its own destruction ends them too. Built without
 * Avahi, the factory returns null.
 */
#include "tevra/services/discovery/sources/avahi_mdns_client.h"

#if TEVRA_HAVE_AVAHI

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <avahi-glib/glib-watch.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/async/scheduler.h"

namespace tevra::services::discovery {

namespace {

// Runs from the first "all for now" event, so late answers still count. If that event comes at 1 s
// the lookup ends at 3 s; if it comes at 9 s, the 10 s bound ends it first.
constexpr base::async::Millis kGraceAfterAllForNow{2000};
// Reaching this bound is not an error: the lookup returns what it has, possibly an empty list.
constexpr base::async::Millis kLookupBound{10000};

// A domain name in DNS wire form (as Avahi hands record data over: uncompressed), in Avahi's escaped text
// form. Moves `pos` past the name. Throws on a malformed name.
std::string readName(const std::uint8_t* data, std::size_t size, std::size_t& pos) {
  // The bytes 3 "foo" 5 "local" 0 give "foo.local" and move pos by 11. A lone zero byte gives an
  // empty string.
  std::string out;
  for (int labels = 0;; ++labels) {
    if (pos >= size || labels > 127) throw std::runtime_error("malformed name");
    const std::size_t len = data[pos++];
    if (len == 0) break;
    // A label has at most 63 bytes. The test also rejects compression pointers, whose first byte
    // is 192 or more.
    if (len > 63 || pos + len > size) throw std::runtime_error("malformed label");
    // An escaped byte takes up to four characters, a backslash and three digits, so 63 bytes need
    // at most 252 plus the terminator.
    char escaped[64 * 4 + 1];
    // Avahi advances the pointer and reduces the size it is given, so it gets copies and escaped
    // still marks the start of the text.
    char* dst = escaped;
    std::size_t room = sizeof escaped;
    if (!avahi_escape_label(reinterpret_cast<const char*>(data + pos), len, &dst, &room))
      throw std::runtime_error("malformed label");
    if (!out.empty()) out += '.';
    out += escaped;
    pos += len;
  }
  return out;
}

class AvahiMdnsClient final : public MdnsClient {
 public:
  AvahiMdnsClient() = default;
  ~AvahiMdnsClient() override {
    // Lookups are detached first, because freeing the client also frees its browsers. The poll
    // object goes last, as the client uses it until then. abandon does not touch pending_, so the
    // loop stays valid.
    for (auto* l : pending_) l->abandon();
    if (client_) avahi_client_free(client_);
    if (poll_) avahi_glib_poll_free(poll_);
  }

  base::async::Task<void> start() override {
    if (client_) co_return;
    // A null context means GLib's default main context; callbacks arrive only while that context
    // is being run.
    poll_ = avahi_glib_poll_new(nullptr, G_PRIORITY_DEFAULT);
    int error = 0;
    client_ =
        avahi_client_new(avahi_glib_poll_get(poll_), AvahiClientFlags(0), &AvahiMdnsClient::onState, this, &error);
    if (!client_) throw std::runtime_error(std::string("mDNS: ") + avahi_strerror(error));
    co_return;
  }

  base::async::Task<std::vector<std::string>> lookupPointers(std::string name) override {
    auto l = co_await browse(std::move(name), AVAHI_DNS_TYPE_PTR);
    co_return l->pointers;
  }

  base::async::Task<std::vector<MdnsServiceRecord>> lookupServices(std::string name) override {
    auto l = co_await browse(std::move(name), AVAHI_DNS_TYPE_SRV);
    co_return l->services;
  }

 private:
  // One record browser. It ends on a later loop turn, never inside Avahi's callback, so the browser is
  // freed outside its own dispatch.
  struct Lookup {
    AvahiMdnsClient* owner = nullptr;
    AvahiRecordBrowser* browser = nullptr;
    std::uint16_t type = 0;
    std::vector<std::string> pointers;
    std::vector<MdnsServiceRecord> services;
    std::string error;
    bool ending = false;
    base::async::TimerHandle grace, bound, end;
    base::async::Completer<void> done;

    // The first call decides the outcome and later ones are ignored. An empty failure means a
    // normal end with the records gathered so far.
    void finish(std::string failure = {}) {
      if (ending) return;
      ending = true;
      error = std::move(failure);
      grace.cancel();
      bound.cancel();
      end = base::async::Scheduler::current().post([this] { close(); });
    }
    void add(std::uint16_t t, const std::uint8_t* data, std::size_t size) {
      std::size_t pos = 0;
      if (t == AVAHI_DNS_TYPE_PTR) {
        auto name = readName(data, size, pos);
        if (std::find(pointers.begin(), pointers.end(), name) == pointers.end()) pointers.push_back(name);
      } else if (t == AVAHI_DNS_TYPE_SRV) {
        // Priority, weight, port, then the target.
        if (size < 7) throw std::runtime_error("short service record");
        MdnsServiceRecord r;
        // The port is in network byte order: bytes 0x1F and 0x90 give 8080. Bytes 0 to 3, priority
        // and weight, are not kept.
        r.port = (std::int64_t{data[4]} << 8) | data[5];
        pos = 6;
        r.target = readName(data, size, pos);
        // The same record arrives once per interface and protocol.
        if (std::none_of(services.begin(), services.end(),
                         [&](const auto& k) { return k.target == r.target && k.port == r.port; }))
          services.push_back(std::move(r));
      }
    }
    void close() {
      end.detach();
      if (browser) avahi_record_browser_free(browser);
      browser = nullptr;
      if (owner) owner->pending_.erase(this);
      owner = nullptr;
      // Must stay last: completing lets the waiting coroutine go on and release the Lookup.
      done.tryComplete();
    }
    // The client goes away first: the browser goes with it.
    void abandon() {
      browser = nullptr;
      owner = nullptr;
      // An earlier failure text is kept; a lookup that was ending normally but had not closed yet
      // now fails.
      if (error.empty()) error = "mDNS client gone";
      grace.cancel();
      bound.cancel();
      end.cancel();
      done.tryComplete();
    }
  };

  base::async::Task<std::shared_ptr<Lookup>> browse(std::string name, std::uint16_t type) {
    if (!client_ || failed_) throw std::runtime_error("mDNS daemon not reachable");
    auto l = std::make_shared<Lookup>();
    l->owner = this;
    l->type = type;
    // Avahi gets a raw pointer. The suspended coroutine holds the shared one until done completes,
    // and close frees the browser before that.
    l->browser =
        avahi_record_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, name.c_str(), AVAHI_DNS_CLASS_IN, type,
                                 AvahiLookupFlags(0), &AvahiMdnsClient::onRecord, l.get());
    if (!l->browser) throw std::runtime_error(std::string("mDNS: ") + avahi_strerror(avahi_client_errno(client_)));
    // Registered only once the browser exists, so a failed creation leaves nothing behind in
    // pending_.
    pending_.insert(l.get());
    Lookup* raw = l.get();
    l->bound = base::async::Scheduler::current().after(kLookupBound, [raw] { raw->finish(); });
    co_await l->done.future();
    // A failure discards any records already collected.
    if (!l->error.empty()) throw std::runtime_error(l->error);
    co_return l;
  }

  static void onState(AvahiClient* c, AvahiClientState state, void* userdata) {
    auto* self = static_cast<AvahiMdnsClient*>(userdata);
    if (state != AVAHI_CLIENT_FAILURE) return;
    // The daemon went away: every lookup fails and the client stays unusable.
    self->failed_ = true;
    // Reads the error from c, not client_: Avahi can call this from inside avahi_client_new,
    // before client_ is assigned.
    const std::string why = std::string("mDNS: ") + avahi_strerror(avahi_client_errno(c));
    for (auto* l : std::vector<Lookup*>(self->pending_.begin(), self->pending_.end())) l->finish(why);
  }

  static void onRecord(AvahiRecordBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char*,
                       std::uint16_t, std::uint16_t type, const void* rdata, std::size_t size, AvahiLookupResultFlags,
                       void* userdata) {
    auto* l = static_cast<Lookup*>(userdata);
    // Events can still arrive between finish and the posted close; they no longer change the
    // result.
    if (l->ending) return;
    switch (event) {
      case AVAHI_BROWSER_NEW:
        try {
          l->add(type, static_cast<const std::uint8_t*>(rdata), size);
        } catch (...) {
          // A malformed record is skipped; the others stand.
        }
        break;
      case AVAHI_BROWSER_ALL_FOR_NOW:
        // A repeated event does not extend a grace period that is already running.
        if (!l->grace.active())
          l->grace = base::async::Scheduler::current().after(kGraceAfterAllForNow, [l] { l->finish(); });
        break;
      case AVAHI_BROWSER_FAILURE:
        l->finish("mDNS lookup failed");
        break;
      // Removals land here too, so a record withdrawn during the lookup stays in the result.
      default:
        break;
    }
  }

  AvahiGLibPoll* poll_ = nullptr;
  AvahiClient* client_ = nullptr;
  bool failed_ = false;
  // Does not own the lookups; each one is held by its browse coroutine and erased in close.
  std::set<Lookup*> pending_;
};

}  // namespace

std::shared_ptr<MdnsClient> makeAvahiMdnsClient() { return std::make_shared<AvahiMdnsClient>(); }

}  // namespace tevra::services::discovery

#else

namespace tevra::services::discovery {
std::shared_ptr<MdnsClient> makeAvahiMdnsClient() { return nullptr; }
}  // namespace tevra::services::discovery

#endif

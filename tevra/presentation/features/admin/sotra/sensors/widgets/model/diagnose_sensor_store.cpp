/*
 * Runs the Bluetooth checks on a sensor and turns their results into a support ticket. start()
 * takes the link, makes a runner, mirrors its stream into checks_ and copies the final list when
 * the run ends. sendToSupport() works on its own copy of that list and answers with a notice. Both
 * coroutines keep the store alive while suspended and write no observable once closed_ is set.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/diagnose_sensor_store.h"

#include <exception>
#include <utility>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "tevra/services/bluetooth/bt_diagnostic_runner.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra {

using base::async::Task;
namespace ticketing = presentation::features::ticketing;

namespace {

std::string diagFailureText(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

std::shared_ptr<DiagnoseSensorStore> DiagnoseSensorStore::create(std::function<SensorFacts()> room,
                                                                 BtToolServices services) {
  return std::shared_ptr<DiagnoseSensorStore>(new DiagnoseSensorStore(std::move(room), std::move(services)));
}

DiagnoseSensorStore::DiagnoseSensorStore(std::function<SensorFacts()> room, BtToolServices services)
    : room_(std::move(room)), services_(std::move(services)), hold_(services_.clients) {}

DiagnoseSensorStore::~DiagnoseSensorStore() { close(); }

// closed_ is set first, so whatever cancelling sets off already meets a closed store. The link
// goes back last, after the runner that uses it has been told to stop.
void DiagnoseSensorStore::close() {
  if (closed_) return;
  closed_ = true;
  listening_.cancel();
  if (runner_) runner_->cancel();
  hold_.reset();
}

Task<void> DiagnoseSensorStore::start() {
  auto self = shared_from_this();
  if (closed_ || running_.peek()) co_return;
  const auto address = services_.btAddress ? services_.btAddress() : std::nullopt;
  // Checks from an earlier run are kept in this case and can still be sent.
  if (!address) {
    outcome_.set(DiagnosticOutcome::notVisibleViaBluetooth);
    co_return;
  }
  {
    base::rx::Batch batch;
    running_.set(true);
    outcome_.set(std::nullopt);
    checks_.update([](std::vector<BtCheck>& v) { v.clear(); });
  }
  auto client = hold_.take(*address);
  client_.set(client);
  auto runner = services_.makeRunner(client);
  // The member lets close() reach the run; the local pointer serves the rest of this coroutine.
  runner_ = runner;
  std::weak_ptr<DiagnoseSensorStore> weak = self;
  // The store owns the runner, so a strong pointer in the runner's listener could keep both alive
  // in a cycle.
  listening_ = runner->stream().listen([weak](const std::vector<BtCheck>& list) {
    if (auto s = weak.lock(); s && !s->closed_) s->checks_.update([&](std::vector<BtCheck>& v) { v = list; });
  });
  try {
    auto running = runner->run();
    co_await std::move(running);
  } catch (...) {
    // A throwing run is only logged; the checks gathered up to then are still shown below.
    ulvi::Logger::instance().userError("DiagnoseSensorPanel: runner threw", std::current_exception());
  }
  if (!closed_) {
    base::rx::Batch batch;
    // Taken from the runner itself, so the final list does not depend on the last stream event
    // having been delivered.
    checks_.update([&](std::vector<BtCheck>& v) { v = runner->current(); });
    running_.set(false);
  }
  // Reached for a closed store too, so the runner is disposed of either way, but not before run()
  // has ended.
  listening_.cancel();
  runner->dispose();
}

Task<std::optional<ToolNotice>> DiagnoseSensorStore::sendToSupport() {
  auto self = shared_from_this();
  const auto checks = checks_.peek();
  if (closed_ || checks.empty() || sending_.peek()) co_return std::nullopt;
  sending_.set(true);
  try {
    auto tickets = services_.newTickets();
    const auto facts = room_();
    // One clock reading serves both the document and the file name, so they cannot disagree.
    const auto now = services_.now();
    // Writes compact JSON. The replace handler turns invalid UTF-8 in the check texts into the
    // replacement character, where the default handler would throw and no ticket would be made.
    const auto text =
        diagnosticDocument(checks, facts, now).dump(-1, ' ', false, base::json::Json::error_handler_t::replace);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    ticketing::SensorTicketContext context;
    context.hostname = facts.hostname;
    context.orgLabel = services_.organizationLabel ? services_.organizationLabel() : std::nullopt;
    context.roomLabel = facts.label;
    context.serial = facts.serial;
    auto creating = tickets->createTicketFromBtDiagnostic(std::move(bytes), diagnosticFileName(facts, now),
                                                          std::move(context), composeSummary(checks));
    const auto result = co_await std::move(creating);
    if (closed_) co_return std::nullopt;
    sending_.set(false);
    if (!result) {
      // The ticket store's own message is preferred and goes out as `arg` without a key, so it is
      // shown untranslated; without one the general key is used.
      const auto message = base::rx::untracked([&] { return tickets->errorMessage(); });
      if (message) co_return ToolNotice{std::nullopt, *message, {}, NoticeTone::red, 4000, std::nullopt};
      co_return ToolNotice{"sotra.sensors.diagnose.send_failed", {}, {}, NoticeTone::red, 4000, std::nullopt};
    }
    co_return ToolNotice{
        result->enriched ? "sotra.sensors.diagnose.ticket_enriched" : "sotra.sensors.diagnose.ticket_created",
        std::to_string(result->ticketId),
        {},
        NoticeTone::teal,
        5000,
        result->ticketId};
  } catch (...) {
    const auto failure = std::current_exception();
    ulvi::Logger::instance().userError("DiagnoseSensorPanel: send-to-support failed", failure);
    if (closed_) co_return std::nullopt;
    sending_.set(false);
    co_return ToolNotice{std::nullopt, diagFailureText(failure), {}, NoticeTone::red, 4000, std::nullopt};
  }
}

}  // namespace tevra::admin::sotra

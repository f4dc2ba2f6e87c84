/*
 * Fetches a sensor's logs over Bluetooth into one observable text, which can then be saved to a
 * file or sent as a support ticket. start() fills in the text or an error; downloadLocal() and
 * sendToSupport() do nothing until there is text. The coroutines keep the store alive through a
 * shared pointer and check closed_ after each wait, since close() can run while they are
 * suspended. What their try blocks catch is logged and, while the store is open, becomes the error
 * text.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_logs_store.h"

#include <exception>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/batch.h"
#include "base/sys/machine_paths.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_transfer_store.h"
#include "ulvi_common/utils/export/save_file_flow.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra {

using base::async::Task;
namespace ticketing = presentation::features::ticketing;
namespace file_export = ulvi::file_export;

namespace {

// An exception_ptr can only be inspected by rethrowing it; whatever does not derive from
// std::exception has no message and gets a fixed text.
std::string logsFailureText(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

// Without a platform dialog the file goes to Downloads, as after a dismissed one.
class NoLogsSaveDialog final : public file_export::SaveDialog {
 public:
  Task<file_export::SaveDialogAnswer> ask(file_export::SaveDialogRequest) override {
    co_return file_export::SaveDialogAnswer{};
  }
};

}  // namespace

// The match is exact and case-sensitive: "warn" gives amber, while "Warn", an empty string and
// unlisted words fall through to teal.
NoticeTone severityTone(const std::string& severity) {
  if (severity == "critical") return NoticeTone::red;
  if (severity == "error") return NoticeTone::deepOrange;
  if (severity == "warn") return NoticeTone::amber;
  return NoticeTone::teal;
}

// The constructor is private, out of reach of std::make_shared. The object must be owned by a
// shared_ptr because the coroutines call shared_from_this().
std::shared_ptr<BtLogsStore> BtLogsStore::create(std::function<SensorFacts()> room, BtToolServices services) {
  return std::shared_ptr<BtLogsStore>(new BtLogsStore(std::move(room), std::move(services)));
}

// hold_ reads the member services_, not the moved-from parameter, which works because services_ is
// declared before hold_.
BtLogsStore::BtLogsStore(std::function<SensorFacts()> room, BtToolServices services)
    : room_(std::move(room)), services_(std::move(services)), hold_(services_.clients) {}

BtLogsStore::~BtLogsStore() { close(); }

// Runs again from the destructor, so a second call has to do nothing.
void BtLogsStore::close() {
  if (closed_) return;
  closed_ = true;
  hold_.reset();
}

std::string BtLogsStore::fileName() const { return bluetoothLogsFileName(room_().serial, services_.now()); }

Task<void> BtLogsStore::start() {
  auto self = shared_from_this();
  // There is no wait between this check and setting the flag below, so a second call during a
  // fetch returns without sending another command.
  if (closed_ || fetching_.peek()) co_return;
  const auto address = services_.btAddress ? services_.btAddress() : std::nullopt;
  // Logs from an earlier fetch stay in place here; only the error changes.
  if (!address) {
    error_.set(std::string("sotra.sensors.diagnose.outcome.not_visible_bt"));
    co_return;
  }
  {
    base::rx::Batch batch;
    fetching_.set(true);
    error_.set(std::nullopt);
    // Dropping the old text leaves saving and sending nothing to act on until the new text
    // arrives.
    logs_.set(std::nullopt);
  }
  auto client = hold_.take(*address);
  client_.set(client);
  try {
    // Thrown inside the try so that a missing client ends like a failed command: logged, shown,
    // and with the fetching flag, already set by now, cleared again.
    if (!client) throw std::runtime_error("Bluetooth unavailable");
    auto running = client->runCommand("logs", std::chrono::seconds(kLogsTimeoutSeconds), std::string("all"));
    auto result = co_await std::move(running);
    if (closed_) co_return;
    base::rx::Batch batch;
    // An error wins over output, and absent or empty output fails with the general key. So logs_
    // is never an empty text when it is set.
    if (result.error || !result.output || result.output->empty())
      error_.set(result.error.value_or("sotra.sensors.bt_logs.failed"));
    else
      logs_.set(std::move(result.output));
    fetching_.set(false);
  } catch (...) {
    const auto failure = std::current_exception();
    // Logged before the closed check, so a failure that arrives after closing still leaves a
    // trace.
    ulvi::Logger::instance().userError("BluetoothLogsDownloadModal: failed", failure);
    if (closed_) co_return;
    base::rx::Batch batch;
    error_.set(logsFailureText(failure));
    fetching_.set(false);
  }
}

Task<std::optional<ToolNotice>> BtLogsStore::downloadLocal(std::shared_ptr<file_export::SaveDialog> dialog) {
  auto self = shared_from_this();
  // A copy, because a new fetch can clear logs_ while the save is waiting.
  const auto logs = logs_.peek();
  if (closed_ || !logs || saving_.peek()) co_return std::nullopt;
  saving_.set(true);
  std::optional<ToolNotice> notice;
  try {
    if (!dialog) dialog = std::make_shared<NoLogsSaveDialog>();
    file_export::SaveFileRequest request;
    request.title = ulvi::tr("sotra.sensors.bt_logs.save_dialog");
    request.fileName = fileName();
    request.extension = ".json";
    // A home without Downloads gets one.
    request.missingDownloads = file_export::MissingDownloads::documents;
    // With an empty home, "Downloads" alone would be a path relative to the working directory, so
    // the folder is then left unset.
    if (const auto home = base::sys::MachinePaths::current().home(); !home.empty())
      request.documentsFolder = home / "Downloads";
    // Held by shared pointer so that copies of the callback share one buffer, which lives as long
    // as any of them.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(logs->begin(), logs->end());
    auto write = [bytes](const std::filesystem::path& target, file_export::XlsxSheet::Existing existing) {
      ulvi::shell_widgets::writeDownloadedFile(target, *bytes, existing == file_export::XlsxSheet::Existing::replace);
    };
    auto saving = file_export::saveFile(*dialog, std::move(request), std::move(write));
    const auto saved = co_await std::move(saving);
    if (closed_) co_return std::nullopt;
    notice =
        ToolNotice{"sotra.sensors.bt_logs.saved", {}, ": " + saved.path.string(), NoticeTone::teal, 4000, std::nullopt};
  } catch (...) {
    const auto failure = std::current_exception();
    ulvi::Logger::instance().userError("BluetoothLogsDownloadModal: download failed", failure);
    if (!closed_) error_.set(logsFailureText(failure));
  }
  // Success and failure meet here; a flag left set would block every later save.
  if (!closed_) saving_.set(false);
  co_return notice;
}

Task<std::optional<ToolNotice>> BtLogsStore::sendToSupport() {
  auto self = shared_from_this();
  const auto logs = logs_.peek();
  if (closed_ || !logs || sending_.peek()) co_return std::nullopt;
  {
    base::rx::Batch batch;
    sending_.set(true);
    error_.set(std::nullopt);
  }
  try {
    auto tickets = services_.newTickets();
    const auto facts = room_();
    ticketing::SensorTicketContext context;
    context.hostname = facts.hostname;
    context.orgLabel = services_.organizationLabel ? services_.organizationLabel() : std::nullopt;
    context.roomLabel = facts.label;
    context.serial = facts.serial;
    auto creating = tickets->createTicketFromBluetoothLogs(std::vector<std::uint8_t>(logs->begin(), logs->end()),
                                                           fileName(), std::move(context));
    const auto result = co_await std::move(creating);
    if (closed_) co_return std::nullopt;
    // A null result is a failure reported without an exception, so it gets the general key instead
    // of an exception's text.
    if (!result) {
      base::rx::Batch batch;
      sending_.set(false);
      error_.set(std::string("sotra.sensors.bt_logs.send_failed"));
      co_return std::nullopt;
    }
    const auto& analysis = result->analysis;
    sending_.set(false);
    // For ticket 42 with severity "warn" and no summary, the key's text is filled with "42" and
    // followed by " — warn", in amber, for 6 seconds.
    co_return ToolNotice{"sotra.sensors.bt_logs.created",
                         std::to_string(result->ticketId),
                         " — " + (analysis.summary.empty() ? analysis.severity : analysis.summary),
                         severityTone(analysis.severity),
                         6000,
                         result->ticketId};
  } catch (...) {
    const auto failure = std::current_exception();
    ulvi::Logger::instance().userError("BluetoothLogsDownloadModal: send-to-support failed", failure);
    if (closed_) co_return std::nullopt;
    base::rx::Batch batch;
    sending_.set(false);
    error_.set(logsFailureText(failure));
  }
  co_return std::nullopt;
}

}  // namespace tevra::admin::sotra

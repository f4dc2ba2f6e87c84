#include "ulvi_common/presentation/features/entities/shared/widgets/store/bash_template_manager_store.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"
#include "ulvi_common/services/bash_template_service.h"

namespace ulvi::shell_widgets {

using base::async::Task;

namespace {

HardwareType known(HardwareType h) { return h == HardwareType::unknown ? HardwareType::kiosk : h; }

class ServiceRepository final : public BashTemplateRepository {
 public:
  explicit ServiceRepository(std::shared_ptr<BashTemplateService> s) : service_(std::move(s)) {}
  Task<std::vector<BashTemplate>> getTemplates(HardwareType hardware, std::optional<bool> isActive,
                                               bool useCache) override {
    auto s = service_;
    co_return co_await s->getTemplates(hardware, isActive, useCache);
  }
  Task<std::optional<BashTemplate>> createTemplate(std::string label, std::string command, HardwareType hardware,
                                                   std::optional<std::string> description, std::int64_t timeoutMs,
                                                   bool isActive) override {
    auto s = service_;
    co_return co_await s->createTemplate(std::move(label), std::move(command), hardware, std::move(description),
                                         timeoutMs, isActive);
  }
  Task<std::optional<BashTemplate>> updateTemplate(std::string id, std::string label, std::string command,
                                                   HardwareType hardware, std::optional<std::string> description,
                                                   std::int64_t timeoutMs, bool isActive) override {
    auto s = service_;
    co_return co_await s->updateTemplate(std::move(id), std::move(label), std::move(command), hardware,
                                         std::move(description), timeoutMs, isActive);
  }
  Task<bool> deleteTemplate(std::string id) override {
    auto s = service_;
    co_return co_await s->deleteTemplate(std::move(id));
  }

 private:
  std::shared_ptr<BashTemplateService> service_;
};

}  // namespace

BashTemplateRepository::~BashTemplateRepository() = default;

std::shared_ptr<BashTemplateRepository> serviceRepository(std::shared_ptr<BashTemplateService> service) {
  return std::make_shared<ServiceRepository>(std::move(service));
}

const std::vector<HardwareType>& hardwareChoices() {
  static const std::vector<HardwareType> choices{HardwareType::kiosk, HardwareType::orbbecPersee,
                                                 HardwareType::orbbecPersee2};
  return choices;
}

std::string exceptionText(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& ex) {
    return std::string("Exception: ") + ex.what();
  } catch (...) {
    return "Exception: unknown error";
  }
}

// ---- manager ----

std::shared_ptr<BashTemplateManagerStore> BashTemplateManagerStore::create(
    std::shared_ptr<BashTemplateRepository> repository, HardwareType hardware) {
  return std::shared_ptr<BashTemplateManagerStore>(new BashTemplateManagerStore(std::move(repository), hardware));
}

BashTemplateManagerStore::BashTemplateManagerStore(std::shared_ptr<BashTemplateRepository> repository,
                                                   HardwareType hardware)
    : repository_(std::move(repository)), filter_(known(hardware), "BashTemplateManager.filter") {}

Task<void> BashTemplateManagerStore::load() {
  auto self = shared_from_this();
  const auto generation = ++generation_;
  {
    base::rx::Batch batch;
    loading_.set(true);
    error_.set(std::nullopt);
  }
  std::vector<BashTemplate> list;
  std::exception_ptr failure;
  try {
    list = co_await repository_->getTemplates(filter_.peek(), std::nullopt, false);
  } catch (...) {
    failure = std::current_exception();
  }
  // A later load (another filter) owns the list now.
  if (closed_ || generation != generation_) co_return;
  base::rx::Batch batch;
  if (failure) {
    error_.set(exceptionText(failure));
  } else {
    templates_.set(std::move(list));
  }
  loading_.set(false);
}

Task<void> BashTemplateManagerStore::setHardwareFilter(HardwareType hardware) {
  auto self = shared_from_this();
  if (hardware == HardwareType::unknown || hardware == filter_.peek()) co_return;
  filter_.set(hardware);
  co_await load();
}

Task<void> BashTemplateManagerStore::edited() {
  auto self = shared_from_this();
  if (closed_) co_return;
  changed_.set(true);
  co_await load();
}

Task<bool> BashTemplateManagerStore::remove(std::string id) {
  auto self = shared_from_this();
  bool removed = false;
  try {
    removed = co_await repository_->deleteTemplate(std::move(id));
  } catch (...) {
    co_return true;  // nothing to show: the list stays as it was
  }
  if (closed_) co_return true;
  if (!removed) co_return false;
  changed_.set(true);
  co_await load();
  co_return true;
}

// ---- editor ----

std::shared_ptr<BashTemplateEditorStore> BashTemplateEditorStore::create(
    std::shared_ptr<BashTemplateRepository> repository, HardwareType hardware, std::optional<BashTemplate> editing) {
  return std::shared_ptr<BashTemplateEditorStore>(
      new BashTemplateEditorStore(std::move(repository), hardware, std::move(editing)));
}

BashTemplateEditorStore::BashTemplateEditorStore(std::shared_ptr<BashTemplateRepository> repository,
                                                 HardwareType hardware, std::optional<BashTemplate> editing)
    : repository_(std::move(repository)),
      editing_(std::move(editing)),
      label_(editing_ ? editing_->label : std::string(), "BashTemplateEditor.label"),
      command_(editing_ ? editing_->command : std::string(), "BashTemplateEditor.command"),
      description_(editing_ ? editing_->description.value_or("") : std::string(), "BashTemplateEditor.description"),
      hardware_(known(editing_ ? editing_->hardware : hardware), "BashTemplateEditor.hardware"),
      timeout_(editing_ ? static_cast<int>((std::max<std::int64_t>(editing_->timeoutMs, 0) + 999) / 1000) : 40,
               "BashTemplateEditor.timeout"),
      active_(editing_ ? editing_->isActive : true, "BashTemplateEditor.active") {}

int BashTemplateEditorStore::sliderSeconds() const { return std::clamp(timeoutSeconds(), 5, 90); }

Task<bool> BashTemplateEditorStore::save() {
  auto self = shared_from_this();
  if (saving_.peek()) co_return false;
  const std::string label = trimmed(label_.peek());
  const std::string command = trimmed(command_.peek());
  {
    base::rx::Batch batch;
    labelError_.set(label.empty() ? std::optional<std::string>(trWith("shell.templates.required")) : std::nullopt);
    commandError_.set(command.empty() ? std::optional<std::string>(trWith("shell.templates.required")) : std::nullopt);
  }
  if (label.empty() || command.empty()) co_return false;
  {
    base::rx::Batch batch;
    saving_.set(true);
    saveError_.set(std::nullopt);
  }
  std::optional<std::string> description = trimmed(description_.peek());
  if (description->empty()) description.reset();
  const std::int64_t timeoutMs = static_cast<std::int64_t>(timeout_.peek()) * 1000;
  try {
    if (editing_) {
      (void)co_await repository_->updateTemplate(editing_->id, label, command, hardware_.peek(), description, timeoutMs,
                                                 active_.peek());
    } else {
      (void)co_await repository_->createTemplate(label, command, hardware_.peek(), description, timeoutMs,
                                                 active_.peek());
    }
  } catch (...) {
    const auto text = exceptionText(std::current_exception());
    if (closed_) co_return false;
    base::rx::Batch batch;
    saving_.set(false);
    saveError_.set(trWith("shell.templates.save_failed") + text);
    co_return false;
  }
  co_return !closed_;
}

}  // namespace ulvi::shell_widgets

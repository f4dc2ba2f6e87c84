#pragma once

// The bash template manager and editor, without GTK: the manager's hardware filter, list, loading, changed
// flag and error; the editor's fields, validation and save. Both talk to a BashTemplateRepository (the
// template service in production). Results that arrive after close() change nothing. Loop thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/entity/bash/bash_template.h"

namespace ulvi {
class BashTemplateService;
}

namespace ulvi::shell_widgets {

class BashTemplateRepository {
 public:
  virtual ~BashTemplateRepository();
  virtual base::async::Task<std::vector<BashTemplate>> getTemplates(HardwareType hardware, std::optional<bool> isActive,
                                                                    bool useCache) = 0;
  virtual base::async::Task<std::optional<BashTemplate>> createTemplate(std::string label, std::string command,
                                                                        HardwareType hardware,
                                                                        std::optional<std::string> description,
                                                                        std::int64_t timeoutMs, bool isActive) = 0;
  virtual base::async::Task<std::optional<BashTemplate>> updateTemplate(std::string id, std::string label,
                                                                        std::string command, HardwareType hardware,
                                                                        std::optional<std::string> description,
                                                                        std::int64_t timeoutMs, bool isActive) = 0;
  virtual base::async::Task<bool> deleteTemplate(std::string id) = 0;
};

// The process's template service behind the repository.
std::shared_ptr<BashTemplateRepository> serviceRepository(std::shared_ptr<BashTemplateService> service);

// The hardware choices of both dialogs: every kind but unknown, in declaration order.
const std::vector<HardwareType>& hardwareChoices();
// "Exception: " and the message, as the dialogs show a failure.
std::string exceptionText(std::exception_ptr e);

class BashTemplateManagerStore : public std::enable_shared_from_this<BashTemplateManagerStore> {
 public:
  static std::shared_ptr<BashTemplateManagerStore> create(std::shared_ptr<BashTemplateRepository> repository,
                                                          HardwareType hardware);

  const std::shared_ptr<BashTemplateRepository>& repository() const { return repository_; }
  HardwareType hardwareFilter() const { return filter_.get(); }
  const std::vector<BashTemplate>& templates() const { return templates_.get(); }
  bool loading() const { return loading_.get(); }
  bool changed() const { return changed_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }

  base::async::Task<void> load();
  base::async::Task<void> setHardwareFilter(HardwareType hardware);
  // After the editor saved: changed, and loaded again.
  base::async::Task<void> edited();
  // False when the service refused (the list stays); a delete that throws shows nothing.
  base::async::Task<bool> remove(std::string id);
  void close() { closed_ = true; }

 private:
  BashTemplateManagerStore(std::shared_ptr<BashTemplateRepository> repository, HardwareType hardware);

  std::shared_ptr<BashTemplateRepository> repository_;
  base::rx::Observable<HardwareType> filter_;
  base::rx::Observable<std::vector<BashTemplate>> templates_{{}, "BashTemplateManager.templates"};
  base::rx::Observable<bool> loading_{true, "BashTemplateManager.loading"};
  base::rx::Observable<bool> changed_{false, "BashTemplateManager.changed"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "BashTemplateManager.error"};
  std::uint64_t generation_ = 0;
  bool closed_ = false;
};

class BashTemplateEditorStore : public std::enable_shared_from_this<BashTemplateEditorStore> {
 public:
  static std::shared_ptr<BashTemplateEditorStore> create(std::shared_ptr<BashTemplateRepository> repository,
                                                         HardwareType hardware, std::optional<BashTemplate> editing);

  bool isEdit() const { return editing_.has_value(); }
  const std::string& label() const { return label_.get(); }
  void setLabel(std::string v) { label_.set(std::move(v)); }
  const std::string& command() const { return command_.get(); }
  void setCommand(std::string v) { command_.set(std::move(v)); }
  const std::string& description() const { return description_.get(); }
  void setDescription(std::string v) { description_.set(std::move(v)); }
  HardwareType hardware() const { return hardware_.get(); }
  void setHardware(HardwareType v) { hardware_.set(v); }
  // The stored seconds (may lie outside the slider); the slider shows them within 5 … 90.
  int timeoutSeconds() const { return timeout_.get(); }
  int sliderSeconds() const;
  void setTimeoutSeconds(int v) { timeout_.set(v); }
  bool isActive() const { return active_.get(); }
  void setActive(bool v) { active_.set(v); }
  bool saving() const { return saving_.get(); }
  // "Requis" once a save found the field blank.
  const std::optional<std::string>& labelError() const { return labelError_.get(); }
  const std::optional<std::string>& commandError() const { return commandError_.get(); }
  const std::optional<std::string>& saveError() const { return saveError_.get(); }

  // True when the editor closes (the call completed); false when the form is invalid or the call failed.
  base::async::Task<bool> save();
  void close() { closed_ = true; }

 private:
  BashTemplateEditorStore(std::shared_ptr<BashTemplateRepository> repository, HardwareType hardware,
                          std::optional<BashTemplate> editing);

  std::shared_ptr<BashTemplateRepository> repository_;
  std::optional<BashTemplate> editing_;
  base::rx::Observable<std::string> label_;
  base::rx::Observable<std::string> command_;
  base::rx::Observable<std::string> description_;
  base::rx::Observable<HardwareType> hardware_;
  base::rx::Observable<int> timeout_;
  base::rx::Observable<bool> active_;
  base::rx::Observable<bool> saving_{false, "BashTemplateEditor.saving"};
  base::rx::Observable<std::optional<std::string>> labelError_{std::nullopt, "BashTemplateEditor.labelError"};
  base::rx::Observable<std::optional<std::string>> commandError_{std::nullopt, "BashTemplateEditor.commandError"};
  base::rx::Observable<std::optional<std::string>> saveError_{std::nullopt, "BashTemplateEditor.saveError"};
  bool closed_ = false;
};

}  // namespace ulvi::shell_widgets

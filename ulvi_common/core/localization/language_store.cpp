#include "ulvi_common/core/localization/language_store.h"

#include "base/rx/batch.h"

namespace ulvi {

LanguageStore::LanguageStore()
    : language_(std::string("en"), "LanguageStore.language"),
      locale_([this] { return language_.get(); }, "LanguageStore.locale") {}

void LanguageStore::setLocale(std::string code) {
  base::rx::action("LanguageStore.setLocale", [&] { language_.set(std::move(code)); });
}

}  // namespace ulvi

#include "ulvi_common/core/stores/localization_and_stores_registration.h"

#include <gtest/gtest.h>

#include "base/async/manual_scheduler.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/stores/error_store.h"
#include "ulvi_common/core/stores/form_store.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {
namespace {

TEST(LocalizationAndStoresRegistrationTest, FactoriesGiveFreshStoresAndSingletonsStayOne) {
  base::async::ManualScheduler manual;
  base::async::ScopedScheduler scoped(manual);
  di::ServiceLocator locator;
  registerLocalizationAndStores(locator);

  auto form1 = locator.get<FormStore>();
  auto form2 = locator.get<FormStore>();
  EXPECT_NE(form1, form2);
  EXPECT_NE(&form1->errorStore(), &form2->errorStore());
  EXPECT_NE(locator.get<FormErrorStore>(), locator.get<FormErrorStore>());
  EXPECT_NE(locator.get<PopupStore>(), locator.get<PopupStore>());
  EXPECT_EQ(locator.get<ErrorStore>(), locator.get<ErrorStore>());
  EXPECT_EQ(locator.get<KarvoLocalizationService>().get(), &KarvoLocalizationService::instance());

  // The lazily made error store clears on the scheduler it was made under.
  locator.get<ErrorStore>()->setErrorMessage("x");
  manual.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(locator.get<ErrorStore>()->errorMessage(), "");
}

}  // namespace
}  // namespace ulvi

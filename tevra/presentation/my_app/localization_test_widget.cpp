/*
 * Builds a scrolled page of cards around the localisation service: locale buttons, table
 * statistics, sample lookups and actions. The constructor lays out the fixed parts and then calls
 * `refresh()`, which marks the chosen locale's button and rebuilds the statistics and samples from
 * the service's present state. A locale button loads its table asynchronously and refreshes once
 * that is done; clearing the cache and reloading refresh at once and show a short message. The
 * login button only runs the caller's function.
 */
#include "tevra/presentation/my_app/localization_test_widget.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <cctype>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace tevra::presentation::my_app {

namespace {

using ulvi::KarvoLocalizationService;

// How long a message stays under the buttons: 4 s.
constexpr base::async::Millis kMessageDuration{4000};

// Works byte by byte, enough for locale codes: "fr" gives "FR". The unsigned char parameter
// matters, as toupper is undefined for negative values.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Returns the inner box, not the frame, so that callers pack their content below the heading. All
// the widgets are managed and go with `parent`.
Gtk::Box* card(Gtk::Box& parent, const std::string& title) {
  auto* frame = Gtk::make_managed<Gtk::Frame>();
  frame->get_style_context()->add_class("card");
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->set_border_width(12);
  auto* heading = Gtk::make_managed<Gtk::Label>(title);
  heading->set_halign(Gtk::ALIGN_START);
  heading->get_style_context()->add_class("title");
  box->pack_start(*heading, Gtk::PACK_SHRINK);
  frame->add(*box);
  parent.pack_start(*frame, Gtk::PACK_SHRINK);
  return box;
}

class LocalizationTestWidget final : public Gtk::ScrolledWindow {
 public:
  explicit LocalizationTestWidget(std::function<void()> goToLogin) : goToLogin_(std::move(goToLogin)) {
    set_name("localizationTest");
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    page->set_border_width(16);
    auto* title = Gtk::make_managed<Gtk::Label>("🌍 Test Localisation Karvo");
    title->get_style_context()->add_class("screen-title");
    page->pack_start(*title, Gtk::PACK_SHRINK);

    auto* languages = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    card(*page, "🌐 Sélection de langue")->pack_start(*languages, Gtk::PACK_SHRINK);
    for (const char* code : {"en", "fr", "es", "nl", "da"}) {
      auto* button = ui::named<Gtk::Button>(std::string("testLocale_") + code, upper(code));
      // `code` points to a string literal, so the handler may keep the bare pointer.
      scope_.connect(button->signal_clicked(), [this, code] { select(code).detach(); });
      languages->pack_start(*button, Gtk::PACK_SHRINK);
      localeButtons_.emplace_back(code, button);
    }
    // Both holders must be set before the first `refresh()`, which packs into them.
    statsHolder_ = card(*page, "📊 Statistiques des traductions");
    samplesHolder_ = card(*page, "🧪 Test des traductions");

    auto* actions = card(*page, "⚡ Actions");
    auto* clear = ui::named<Gtk::Button>("clearCacheButton", "🗑️ Vider le cache");
    auto* reload = ui::named<Gtk::Button>("reloadStatsButton", "🔄 Recharger");
    auto* login = ui::named<Gtk::Button>("goToLoginButton", "🔐 Aller à la page de login");
    login->get_style_context()->add_class("suggested-action");
    message_ = ui::named<Gtk::Label>("localizationMessage");
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{clear, reload, login, message_})
      actions->pack_start(*w, Gtk::PACK_SHRINK);
    scope_.connect(clear->signal_clicked(), [this] {
      KarvoLocalizationService::instance().clearCache();
      // Refreshed after the clearing, so that the rows and samples show what the service answers
      // from then on.
      refresh();
      say("Cache vidé !");
    });
    scope_.connect(reload->signal_clicked(), [this] {
      refresh();
      say("Statistiques rechargées !");
    });
    scope_.connect(login->signal_clicked(), [this] {
      if (goToLogin_) goToLogin_();
    });
    add(*page);
    show_all();
    // Comes last: it needs the buttons and both holders.
    refresh();
  }

 private:
  // Takes the code by value, since the coroutine still needs it after the load, when the click
  // handler has long returned.
  base::async::Task<void> select(std::string code) {
    // Taken before the wait: the screen may be destroyed during the load, and no member may be
    // touched then.
    auto alive = scope_.token();
    co_await KarvoLocalizationService::instance().loadTranslations(code);
    if (!alive) co_return;
    // Set only after the load, so the highlight stays on the former locale until then. It steers
    // the marks alone; the sample lookups do not use it.
    testLocale_ = code;
    refresh();
  }

  void say(const std::string& text) {
    message_->set_text(text);
    messageTimer_ = base::async::Scheduler::current().after(kMessageDuration, [this] { message_->set_text(""); });
  }

  // Can run any number of times: the buttons are restyled in place, while the statistics and
  // samples are built anew.
  void refresh() {
    for (auto& [code, button] : localeButtons_) {
      auto style = button->get_style_context();
      if (code == testLocale_) {
        style->add_class("suggested-action");
      } else {
        style->remove_class("suggested-action");
      }
    }
    // The contents are owned here and replaced whole: removing managed children would not delete them.
    stats_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    stats_->set_name("localizationStats");
    for (const auto& table : KarvoLocalizationService::instance().getStats()) {
      // With "fr" chosen and 120 keys in its table the row reads "FR  120 clés  ✅"; the other
      // tables get "📚".
      const std::string mark = table.locale == testLocale_ ? "✅" : "📚";
      auto* row = ui::named<Gtk::Label>("stats_" + table.locale,
                                        upper(table.locale) + "  " + std::to_string(table.keyCount) + " clés  " + mark);
      row->set_halign(Gtk::ALIGN_START);
      stats_->pack_start(*row, Gtk::PACK_SHRINK);
    }
    auto& service = KarvoLocalizationService::instance();
    const std::string extensionKey = "add_care_unit";
    // The lookups run here and their results are kept as text, so a later change in the tables
    // shows only after another refresh.
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> samples = {
        {"Test avec extension (.t)", {extensionKey, ulvi::tr(extensionKey)}},
        {"Test avec service direct", {"care_unit", service.get("care_unit")}},
        {"Test avec locale spécifique (fr)", {"save", service.get("save", "fr")}},
        {"Test avec fallback", {"clé_inexistante", service.get("clé_inexistante")}},
    };
    samples_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    samples_->set_name("localizationSamples");
    for (const auto& [title, lookup] : samples) {
      auto* sample =
          Gtk::make_managed<Gtk::Label>(title + "\nClé: \"" + lookup.first + "\"\nRésultat: \"" + lookup.second + "\"");
      sample->set_halign(Gtk::ALIGN_START);
      sample->get_style_context()->add_class("sample");
      samples_->pack_start(*sample, Gtk::PACK_SHRINK);
    }
    // The former boxes left their holders when they were deleted above, so each holder has its
    // heading and one box again.
    statsHolder_->pack_start(*stats_, Gtk::PACK_SHRINK);
    samplesHolder_->pack_start(*samples_, Gtk::PACK_SHRINK);
    // The constructor's `show_all()` ran before these boxes existed, so they are shown here.
    stats_->show_all();
    samples_->show_all();
  }

  std::function<void()> goToLogin_;
  // The button marked at the start, before any table is loaded from this screen.
  std::string testLocale_ = "en";
  std::vector<std::pair<std::string, Gtk::Button*>> localeButtons_;
  Gtk::Box* statsHolder_ = nullptr;
  Gtk::Box* samplesHolder_ = nullptr;
  // Not managed: these members delete the boxes, while the holders above belong to the page.
  std::unique_ptr<Gtk::Box> stats_;
  std::unique_ptr<Gtk::Box> samples_;
  Gtk::Label* message_ = nullptr;
  base::async::TimerHandle messageTimer_;
  // Being destroyed first, it goes while the members its handlers use still exist.
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeLocalizationTestWidget(std::function<void()> goToLogin) {
  return std::make_unique<LocalizationTestWidget>(std::move(goToLogin));
}

}  // namespace tevra::presentation::my_app

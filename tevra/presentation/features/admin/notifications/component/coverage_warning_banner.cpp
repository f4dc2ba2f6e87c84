/*
 * Builds a banner whose header sums up the coverage gaps and whose body lists them when opened. A
 * click flips the expanded flag, and two readers follow that flag and the gaps. A reaction updates
 * the header's texts, its arrows and the visibility of the whole banner, while an observer
 * rebuilds the list through buildLines. The header is thus built once and the list anew at each
 * change.
 */
#include "tevra/presentation/features/admin/notifications/component/coverage_warning_banner.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/notifications/model/notifications_screen_model.h"
#include "ulvi_common/core/models/coverage/notification_coverage.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/translate.h"

namespace tevra::admin::notifications {

namespace {

// Shared by the warning sign and both arrows, so the three keep one colour.
constexpr std::uint32_t kWarning = 0xFF8F5410;
// The most the open banner's gaps take of the page; more of them scroll inside it. Taller, a long list of gaps
// pushed the channels' list and the bottom bar past the window's bottom edge, and grew a window that no window
// manager holds to its screen.
constexpr int kGapsMaxHeight = 220;

// A key need not be unique: each gap in the list uses the same three for its labels.
Gtk::Label* line(std::string_view key, const std::string& text, const char* cssClass) {
  auto* label = ui::named<Gtk::Label>(key, text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->get_style_context()->add_class(cssClass);
  return label;
}

class CoverageWarningBanner final : public Gtk::Box {
 public:
  explicit CoverageWarningBanner(std::function<std::vector<ulvi::CoverageGap>()> gaps)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), gaps_(std::move(gaps)) {
    set_name("coverageWarningBanner");
    get_style_context()->add_class("coverage-banner");
    // The header stays while the gaps change (a press on it must not destroy it); only its texts follow.
    auto* header = ui::named<Gtk::Button>("coverageBannerHeader");
    header->set_relief(Gtk::RELIEF_NONE);
    header->get_style_context()->add_class("coverage-banner-header");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*ui::tevraSvgPicture(ui::iconAsset("warning-outline"), 20, kWarning), Gtk::PACK_SHRINK);
    summary_ = line("coverageBannerSummary", "", "coverage-banner-summary");
    row->pack_start(*summary_, Gtk::PACK_EXPAND_WIDGET);
    up_ = ui::tevraSvgPicture(ui::iconAsset("arrow_top"), 20, kWarning);
    down_ = ui::tevraSvgPicture(ui::iconAsset("arrow_bottom"), 20, kWarning);
    row->pack_end(*up_, Gtk::PACK_SHRINK);
    row->pack_end(*down_, Gtk::PACK_SHRINK);
    header->add(*row);
    header_ = header;
    pack_start(*header, Gtk::PACK_SHRINK);
    // Holds the list alone, so that rebuilding it leaves the header and its keyboard focus in
    // place.
    lines_ = std::make_unique<ui::Observer>([this] { return buildLines(); });
    pack_start(*lines_, Gtk::PACK_SHRINK);
    // Comes before the flags below, since show_all() does nothing on a widget that has no_show_all
    // set. The flags then keep a later show_all() from a parent from revealing a banner without
    // gaps or both arrows at once.
    show_all();
    set_no_show_all(true);
    up_->set_no_show_all(true);
    down_->set_no_show_all(true);

    scope_.connect(header->signal_clicked(), [this] { expanded_.set(!expanded_.peek()); });
    scope_.react(
        [this] {
          const auto gaps = gaps_();
          // The extra one tells "no gaps" from "gaps that count no room". Three rooms give 4, and
          // the summary takes 4 - 1 = 3; gaps with a count of zero give 1, which still shows the
          // banner.
          return std::pair<std::size_t, bool>(gaps.empty() ? 0 : coverageRoomCount(gaps) + 1, expanded_.get());
        },
        [this](const std::pair<std::size_t, bool>& state) {
          // 0: no gaps; otherwise the room count plus one.
          set_visible(state.first != 0);
          const std::string text = state.first ? bannerSummary(state.first - 1, ui::translate) : std::string();
          summary_->set_text(text);
          header_->get_accessible()->set_name(text);
          // The name carries the summary; the description says what a press will do, which changes
          // with the arrow.
          header_->get_accessible()->set_description(
              ui::tr(state.second ? "tevra.coverage.collapse" : "tevra.coverage.expand"));
          up_->set_visible(state.second);
          down_->set_visible(!state.second);
        });
  }

 private:
  // Returns null, so no list, when collapsed or without gaps. The flag is read first, so a
  // collapsed banner does not even ask for the gaps here.
  std::unique_ptr<Gtk::Widget> buildLines() {
    if (!expanded_.get()) return nullptr;
    const auto gaps = gaps_();
    if (gaps.empty()) return nullptr;
    auto* lines = ui::named<Gtk::Box>("coverageBannerGaps", Gtk::ORIENTATION_VERTICAL, 8);
    lines->set_margin_start(44);  // under the summary's text
    lines->set_margin_bottom(8);
    for (const auto& gap : gaps) {
      const GapLineTexts texts = gapLine(gap, ui::translate);
      auto* one = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      one->pack_start(*line("coverageGapKind", texts.kind, "coverage-gap-kind"), Gtk::PACK_SHRINK);
      one->pack_start(*line("coverageGapTimes", texts.times, "coverage-gap-times"), Gtk::PACK_SHRINK);
      one->pack_start(*line("coverageGapRooms", texts.rooms, "coverage-gap-rooms"), Gtk::PACK_SHRINK);
      lines->pack_start(*one, Gtk::PACK_SHRINK);
    }
    auto pane = std::make_unique<Gtk::ScrolledWindow>();
    pane->set_name("coverageBannerGapsPane");
    // No sideways scrolling: the labels wrap to the banner's width and only the height can
    // overflow.
    pane->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // Without this the pane would not grow with its content. With it a list 90 high takes 90, and
    // one 400 high takes 220 and scrolls.
    pane->set_propagate_natural_height(true);
    pane->set_max_content_height(kGapsMaxHeight);
    pane->add(*lines);
    // The banner starts collapsed, so every list is made after the constructor's show_all() and
    // has to be shown here.
    pane->show_all();
    return pane;
  }

  // Called without a check by both the header's reaction and buildLines, so it must hold a
  // function.
  std::function<std::vector<ulvi::CoverageGap>()> gaps_;
  base::rx::Observable<bool> expanded_{false, "_CoverageWarningBannerState.expanded"};
  Gtk::Button* header_ = nullptr;
  Gtk::Label* summary_ = nullptr;
  Gtk::Image* up_ = nullptr;
  Gtk::Image* down_ = nullptr;
  std::unique_ptr<ui::Observer> lines_;
  // Destroyed first, so the header's callbacks are gone before the widgets they change.
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeCoverageWarningBanner(std::function<std::vector<ulvi::CoverageGap>()> gaps) {
  return std::make_unique<CoverageWarningBanner>(std::move(gaps));
}

}  // namespace tevra::admin::notifications

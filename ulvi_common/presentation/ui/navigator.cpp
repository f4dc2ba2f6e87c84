/*
 * Swaps the host's page and opens popups over it, emitting the route for both; a popup leaves the
 * current route unchanged.
 */
#include "ulvi_common/presentation/ui/navigator.h"

#include "base/async/completer.h"

namespace ui {
namespace {

base::async::Task<std::any> emitWhenClosed(base::async::Task<std::any> dialog,
                                           std::weak_ptr<Navigator::RouteSignal> signal) {
  auto result = co_await std::move(dialog);
  // Emitted before the result is handed on, so listeners hear of the closing before push's awaiter
  // resumes.
  if (auto s = signal.lock()) s->emit(std::string());
  co_return result;
}

}  // namespace

void Navigator::addRoute(std::string route, PageFactory page) { pages_[std::move(route)] = std::move(page); }

void Navigator::addPopupRoute(std::string route, DialogBuilder content, DialogOptions options) {
  popups_[std::move(route)] = Popup{std::move(content), std::move(options)};
}

bool Navigator::go(const std::string& route) {
  auto it = pages_.find(route);
  if (it == pages_.end()) return false;
  show(route, it->second);
  return true;
}

void Navigator::show(const std::string& route, const PageFactory& page) {
  // Dialogs are answered on a later turn, so a popup closed here emits its empty route after this
  // page's route.
  host_.closeAllDialogs();
  host_.setContent(nullptr);  // the old page goes before the new one is built
  host_.setContent(page ? page() : nullptr);
  // Set once the factory ran: a page reading currentRoute while being built still sees the
  // previous route.
  current_ = route;
  routeChanged_->emit(route);
}

void Navigator::closePage() {
  host_.closeAllDialogs();
  host_.setContent(nullptr);
  current_.clear();
}

base::async::Task<std::any> Navigator::push(const std::string& route) {
  auto it = popups_.find(route);
  if (it == popups_.end()) {
    base::async::Completer<std::any> none;
    none.complete(std::any());
    return none.future();
  }
  // Passed as copies, so the route can be pushed again.
  auto dialog = host_.openDialog(it->second.content, it->second.options);
  routeChanged_->emit(route);
  return emitWhenClosed(std::move(dialog), routeChanged_);
}

}  // namespace ui

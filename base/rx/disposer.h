#pragma once

// The handle of a reaction, autorun or when. RAII: destroying it disposes the reaction.
// Owners keep their disposers as members (disposed in their destructor) or dispose() early;
// release() hands a reaction that must never stop to the loop.

#include <memory>
#include <string>

#include "base/rx/graph.h"

namespace base::rx {

class [[nodiscard]] Disposer {
 public:
  Disposer() noexcept = default;
  explicit Disposer(std::shared_ptr<detail::ReactionNode> node) noexcept : node_(std::move(node)) {}
  Disposer(Disposer&&) noexcept = default;
  Disposer& operator=(Disposer&& other) noexcept {
    if (this != &other) {
      dispose();
      node_ = std::move(other.node_);
    }
    return *this;
  }
  Disposer(const Disposer&) = delete;
  Disposer& operator=(const Disposer&) = delete;
  ~Disposer() { dispose(); }

  // Stops the reaction (idempotent). Safe inside the reaction's own effect.
  void dispose() noexcept {
    if (auto node = std::move(node_)) node->dispose();
  }
  // Keeps the reaction running for the life of the loop thread (until it disposes itself,
  // as a when does after its effect). The handle becomes empty.
  void release() noexcept {
    if (auto node = std::move(node_)) detail::ReactionNode::keepAlive(std::move(node));
  }
  // True while the handle holds a reaction that still runs.
  bool active() const noexcept { return node_ && !node_->disposed(); }
  explicit operator bool() const noexcept { return active(); }
  // The reaction's debug name (empty once disposed or released).
  const std::string& name() const noexcept {
    static const std::string none;
    return node_ ? node_->name() : none;
  }

 private:
  std::shared_ptr<detail::ReactionNode> node_;
};

}  // namespace base::rx

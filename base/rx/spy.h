#pragma once

// The spy hook: one listener per thread (the loop's), for the debug overlay and for tests.

#include <exception>
#include <functional>
#include <string_view>

namespace base::rx {

enum class SpyEventKind {
  Changed,          // a cell or collection was written (name: the cell's debug name)
  ComputedChanged,  // a computed value produced a new value or error
  ActionStart,      // an action began (name: the action's name)
  ActionEnd,        // it ended, after the reactions it caused
  ReactionRun,      // a reaction, autorun or when re-evaluated
  ReactionError,    // a reaction or its effect threw (error set)
};

struct SpyEvent {
  SpyEventKind kind;
  std::string_view name;  // valid only during the call
  std::exception_ptr error = nullptr;
};

using Spy = std::function<void(const SpyEvent&)>;

// Installs a spy (an empty one removes it) and returns the previous one. An exception thrown
// by the spy goes to the unhandled-error sink.
Spy setSpy(Spy spy);

class ScopedSpy {
 public:
  explicit ScopedSpy(Spy spy) : previous_(setSpy(std::move(spy))) {}
  ~ScopedSpy() { setSpy(std::move(previous_)); }
  ScopedSpy(const ScopedSpy&) = delete;
  ScopedSpy& operator=(const ScopedSpy&) = delete;

 private:
  Spy previous_;
};

}  // namespace base::rx

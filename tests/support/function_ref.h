#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tevra::test {

// A callable passed down for the length of one call (the helpers' "until" predicates), not kept. A lambda
// passed as a std::function instantiates its manager, invoker and constructors (some eight functions per
// lambda, in every file with sixty such lambdas); this makes one small invoker per lambda.
template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
      FunctionRef(F&& f)
  noexcept
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* object, Args... args) -> R {
          return std::invoke(*static_cast<std::remove_reference_t<F>*>(object), std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

}  // namespace tevra::test

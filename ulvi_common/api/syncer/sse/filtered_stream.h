#pragma once

// A view of a broadcast that passes only the events a predicate keeps. Each view is its own set of
// listeners on the same broadcast: cancelling one view's subscription leaves the others alone.

#include <functional>
#include <utility>

#include "base/async/broadcast.h"

namespace ulvi::sse {

template <class T>
class FilteredStream {
 public:
  using Keep = std::function<bool(const T&)>;
  // `source` must outlive the view and its subscriptions (the buses live for the whole process).
  FilteredStream(base::async::Broadcast<T>& source, Keep keep) : source_(&source), keep_(std::move(keep)) {}

  base::async::Subscription listen(typename base::async::Broadcast<T>::OnData onData,
                                   typename base::async::Broadcast<T>::OnError onError = {},
                                   typename base::async::Broadcast<T>::OnDone onDone = {}) {
    return source_->listen(
        [keep = keep_, onData = std::move(onData)](const T& value) {
          if (keep(value) && onData) onData(value);
        },
        std::move(onError), std::move(onDone));
  }

 private:
  base::async::Broadcast<T>* source_;
  Keep keep_;
};

}  // namespace ulvi::sse

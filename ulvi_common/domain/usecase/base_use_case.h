#pragma once

// The two shapes of a use case: one asynchronous `execute`, with a params record or without argument.
// A use case holds only the collaborators it was built with and keeps no state between calls; `execute`
// never throws: every failure, expected or not, is a result (or false, none, an empty list).

#include "base/async/task.h"

namespace ulvi::usecase {

template <class Result, class Params>
class BaseUseCase {
 public:
  virtual ~BaseUseCase() = default;
  virtual base::async::Task<Result> execute(Params params) = 0;
};

template <class Result>
class BaseUseCaseNoParams {
 public:
  virtual ~BaseUseCaseNoParams() = default;
  virtual base::async::Task<Result> execute() = 0;
};

}  // namespace ulvi::usecase

// The main of every test program: a detached task that ends with an exception fails
// the test it happened in (tests that expect one install their own sink).
#include <gtest/gtest.h>

#include "base/async/errors.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  base::async::setUnhandledErrorSink([](std::exception_ptr e) {
    ADD_FAILURE() << "a detached task or callback threw: " << base::async::describeError(e);
  });
  return RUN_ALL_TESTS();
}

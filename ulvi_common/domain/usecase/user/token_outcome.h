#pragma once

// How the token use cases (invitation check and acceptance, password-reset check and new password) read one
// server's answer: a success, a definitive answer about the token that ends the call (a refusal other than
// 404), a 404 that lets the next server be asked, or a failure of the request itself (next server too).
// Of the failures seen, the call returns the most specific: a server's answer before a transport failure.

#include <utility>

namespace ulvi::usecase {

enum class TokenAnswer { success, definitive, notFound, transportFailure };

template <class Result>
struct TokenOutcome {
  TokenAnswer answer = TokenAnswer::transportFailure;
  Result result{};
};

inline TokenAnswer tokenAnswerFor(int status) {
  if (status >= 200 && status <= 299) return TokenAnswer::success;
  return status == 404 ? TokenAnswer::notFound : TokenAnswer::definitive;
}

// Keeps the most specific failure across servers.
template <class Result>
class MostSpecificFailure {
 public:
  void saw(const TokenOutcome<Result>& outcome) {
    const int rank = outcome.answer == TokenAnswer::notFound ? 2 : 1;
    // Among failures alike, the latest.
    if (rank >= rank_) {
      rank_ = rank;
      result_ = outcome.result;
    }
  }
  bool any() const { return rank_ > 0; }
  const Result& result() const { return result_; }

 private:
  int rank_ = 0;
  Result result_{};
};

}  // namespace ulvi::usecase

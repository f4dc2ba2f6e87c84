#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace ulvi::wire {

// The one failure of a wire reader: a present value of the wrong JSON type, a list element that does not
// fit, a date-time text that does not parse, or a missing required member. No record is produced.
// `path` locates the value inside the record ("data.Messages[3].severity").
class ReadError : public std::runtime_error {
 public:
  explicit ReadError(std::string problem) : ReadError({}, {}, std::move(problem)) {}
  ReadError(std::string record, std::string path, std::string problem)
      : std::runtime_error(compose(record, path, problem)),
        record_(std::move(record)),
        path_(std::move(path)),
        problem_(std::move(problem)) {}

  const std::string& record() const { return record_; }
  const std::string& path() const { return path_; }
  const std::string& problem() const { return problem_; }

  // The same error one level further out: `segment` is a key or an index ("[3]").
  ReadError within(std::string_view segment) const {
    std::string path(segment);
    if (!path_.empty()) {
      if (path_.front() != '[') path += '.';
      path += path_;
    }
    return ReadError(record_, std::move(path), problem_);
  }
  ReadError inRecord(std::string record) const { return ReadError(std::move(record), path_, problem_); }

 private:
  static std::string compose(const std::string& record, const std::string& path, const std::string& problem) {
    std::string out = record;
    if (!path.empty()) out += (out.empty() ? "" : ": ") + path;
    if (!out.empty()) out += ": ";
    return out + problem;
  }

  std::string record_;
  std::string path_;
  std::string problem_;
};

}  // namespace ulvi::wire

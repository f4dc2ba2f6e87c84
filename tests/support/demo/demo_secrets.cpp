/*
 * Keeps one map of stems for the whole process, filled from a JSON file and looked up at each
 * hand-out. loadPlantedSecrets has to run before planted for a stem to appear; until then, and for
 * a name without a stem, the fresh part comes back alone.
 */
#include "tests/support/demo/demo_secrets.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "base/json/json.h"

namespace tevra::demo {

namespace {

std::map<std::string, std::string, std::less<>>& stems() {
  // The transparent std::less<> lets planted search by string_view without building a string.
  static std::map<std::string, std::string, std::less<>> values;
  return values;
}

}  // namespace

void loadPlantedSecrets(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the planted secrets in " + file);
  std::stringstream text;
  text << in.rdbuf();
  const auto json = base::json::parseJsonLenient(text.str());
  if (!json.is_object()) throw std::runtime_error("the planted secrets in " + file + " are not a JSON object");
  for (const auto& [name, value] : json.items()) {
    if (!value.is_string()) throw std::runtime_error("the planted secret \"" + name + "\" is not a text");
    stems()[name] = value.get<std::string>();
  }
}

std::string planted(std::string_view name, std::string fresh) {
  const auto it = stems().find(name);
  return it == stems().end() ? fresh : it->second + fresh;
}

}  // namespace tevra::demo

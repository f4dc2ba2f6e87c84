// The shipped translation tables: the three languages agree, and every key the code names has an
// English text.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "base/json/json.h"
#include "tests/ulvi_common/core/core_test_support.h"
#include "ulvi_common/constants/alert_type.h"

namespace ulvi {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged, without newline translation. A file that cannot be opened gives an
// empty string, not an exception.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// English comes first because the comparison of the tables takes the first language as its
// reference.
const char* const kLanguages[] = {"en", "fr", "nl"};

fs::path sharedLang() { return tevra::test::sourceRoot() / "ulvi_common" / "assets" / "lang"; }
fs::path appLang() { return tevra::test::sourceRoot() / "assets" / "lang"; }

// Merges the shared and the app folder, so a key counts as translated when either folder has it.
std::set<std::string> englishKeys() {
  std::set<std::string> keys;
  for (const auto& dir : {sharedLang(), appLang()}) {
    const auto table = base::json::parseJsonLenient(readText(dir / "en.json"));
    for (const auto& [key, value] : table.items()) keys.insert(key);
  }
  return keys;
}

// Plain ASCII ranges, independent of the C locale. It tells a call to tr( from the tail of a
// longer name such as attr(.
bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The literal keys of `text` handed to tr, translate or trKey (ui::tr and obj.tr included). A key
// put together at run time is not a literal followed by the closing parenthesis or a comma, so it
// is left out.
void collectKeys(std::string_view text, std::set<std::string>& keys) {
  for (std::string_view name : {"tr(", "translate(", "trKey("}) {
    // The search resumes one character after the last match, so calls nested in the arguments of
    // another call are found too.
    for (auto pos = text.find(name); pos != std::string_view::npos; pos = text.find(name, pos + 1)) {
      // In attr( the match is preceded by a 't' and is skipped, while ui::tr( and obj.tr( are
      // preceded by ':' and '.' and pass. The pos > 0 test keeps the look-back inside the text.
      if (pos > 0 && isIdentifierChar(text[pos - 1])) continue;
      auto i = pos + name.size();
      while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
      if (i >= text.size() || text[i] != '"') continue;
      std::string key;
      // A line end stops the loop, since an ordinary literal cannot run over it. A backslash is
      // dropped and the character after it is taken as it is: h\"q becomes h"q, and the escaped
      // quote does not end the key.
      for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        key += text[i];
      }
      if (i >= text.size() || text[i] != '"') continue;
      ++i;
      while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
      // The character after the literal decides: "prefix." + name goes on with '+' and is left
      // out, while "b.key" , loc goes on with a comma and is kept.
      if (i < text.size() && (text[i] == ')' || text[i] == ',') && !key.empty()) keys.insert(key);
    }
  }
}

// Walks both source trees down to their subfolders and reads only .cpp and .h files. A tree that
// does not exist is skipped without an error.
std::set<std::string> keysUsedInCode() {
  std::set<std::string> keys;
  for (const char* top : {"ulvi_common", "tevra"}) {
    const auto root = tevra::test::sourceRoot() / top;
    if (!fs::is_directory(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      collectKeys(readText(entry.path()), keys);
    }
  }
  return keys;
}

// The sample holds one call for each rule of the scan: a qualified name, spaces around the
// literal, a second argument, a key built by concatenation, a longer function name, a variable and
// an escaped quote.
TEST(TranslationTablesTest, ScanFindsLiteralKeysOnly) {
  std::set<std::string> keys;
  collectKeys(R"src(a = tr("a.key"); b = ui::tr( "b.key" , loc); c = translate("c.key");
    d = trKey("d.key"); e = tr("prefix." + name); f = attr("f.key"); g = tr(variable); h = tr("h\"q"))src",
              keys);
  EXPECT_EQ(keys, (std::set<std::string>{"a.key", "b.key", "c.key", "d.key", "h\"q"}));
}

// An empty englishSet marks the first language of a folder. Its keys become the reference, and
// later languages must match them exactly, so a missing key and a surplus one both fail.
TEST(TranslationTablesTest, EachFolderHasTheSameKeysInEveryLanguageWithRealTexts) {
  for (const auto& dir : {sharedLang(), appLang()}) {
    std::set<std::string> englishSet;
    for (const char* language : kLanguages) {
      SCOPED_TRACE((dir / language).string());
      const auto table = base::json::parseJsonLenient(readText(dir / (std::string(language) + ".json")));
      ASSERT_TRUE(table.is_object());
      std::set<std::string> keys;
      for (const auto& [key, value] : table.items()) {
        keys.insert(key);
        ASSERT_TRUE(value.is_string()) << key;
        const auto text = value.get<std::string>();
        EXPECT_FALSE(text.empty()) << key;
        // Count texts come in a singular and a plural form, and both must keep the {count}
        // placeholder in each language, or the number would not appear in the shown text.
        const bool isCount = key.ends_with("_one") || key.ends_with("_other");
        if (isCount) {
          EXPECT_NE(text.find("{count}"), std::string::npos) << key;
        }
      }
      if (englishSet.empty()) {
        englishSet = keys;
        EXPECT_FALSE(keys.empty());
      } else {
        EXPECT_EQ(keys, englishSet);
      }
    }
  }
}

TEST(TranslationTablesTest, EveryKeyUsedInCodeHasAnEnglishText) {
  const auto english = englishKeys();
  const auto used = keysUsedInCode();
  // The scan sees the key constants of the form stores and the count texts.
  EXPECT_TRUE(used.contains("error_password_missmatch"));
  // Without known keys to look for, a scan that found nothing would let the loop below pass
  // without checking anything.
  EXPECT_TRUE(used.contains("minutesCount_other"));
  for (const auto& key : used) EXPECT_TRUE(english.contains(key)) << "no English text for \"" << key << "\"";
  // Keys held in tables of the code rather than written at a call.
  for (const auto& type : AlertType::values()) {
    EXPECT_TRUE(english.contains(std::string(type.nameKey()))) << type.nameKey();
    EXPECT_TRUE(english.contains(std::string(type.shortNameKey()))) << type.shortNameKey();
  }
}

}  // namespace
}  // namespace ulvi

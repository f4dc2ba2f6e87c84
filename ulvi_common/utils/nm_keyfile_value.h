#pragma once

// Values of NetworkManager keyfiles as its reader reads them. The format is GLib's key file (GKeyFile): a value
// is unescaped ("\\", "\s", "\t", "\n", "\r"; any other escape makes the key unreadable) and blanks around it are
// dropped. NetworkManager reads an SSID through that and then two rules of its own: a value made only of digits,
// blanks and ';' with at least one ';' is a byte list ("1;2;3;" is three bytes), and "\;" is ';'. Every writer of
// a keyfile goes through these, and reads what it wrote back through the same reader before it is saved.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulvi::nm_keyfile {

// An SSID is at most 32 bytes on the air; NetworkManager refuses a longer one.
inline constexpr std::size_t kMaxSsidBytes = 32;

// The value as written after "key=": backslashes doubled, a blank at either end escaped. None for a value that
// cannot be written (a control character would start a new line or key; text that is not UTF-8 does not read).
std::optional<std::string> escapeValue(std::string_view value);
// An SSID as written: ';' as "\;" (so that no SSID reads as a byte list and a ';' survives the semicolon rule),
// then escapeValue. None as escapeValue, and for an SSID over kMaxSsidBytes.
std::optional<std::string> escapeSsid(std::string_view ssid);

// A keyfile read as NetworkManager reads it (GKeyFile).
class Reader {
 public:
  // None when the text is not a key file GLib reads.
  static std::optional<Reader> load(std::string_view text);
  // The unescaped value; none when the group or key is missing or its value does not unescape.
  std::optional<std::string> value(std::string_view group, std::string_view key) const;
  // The SSID as NetworkManager takes it (bytes; a byte list is decoded).
  std::optional<std::string> ssid(std::string_view group = "wifi", std::string_view key = "ssid") const;

  struct Expected {
    std::string group;
    std::string key;
    std::string value;
    bool isSsid = false;
  };

 private:
  explicit Reader(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// The one writer of keyfiles: groups and keys in the order given, our own constants as they are, every outside
// value through escapeValue (an SSID through escapeSsid). finish() reads the text back with Reader and compares
// each outside value, so that a keyfile is saved or sent only when NetworkManager will read what was typed.
class Writer {
 public:
  enum class Fault { unwritable, ssidTooLong, readsBackDifferently };
  struct Failure {
    std::string group;
    std::string key;
    Fault fault;
  };

  Writer() = default;
  // The keyfile and the values kept for the comparison hold secrets (a pre-shared key): overwritten when it goes.
  ~Writer();
  Writer(const Writer&) = default;
  Writer& operator=(const Writer&) = default;
  Writer(Writer&&) = default;
  Writer& operator=(Writer&&) = default;

  // "[name]"; a blank line before every group but the first.
  Writer& group(std::string_view name);
  // A value of ours (a key word, a placeholder), written as it is.
  Writer& fixed(std::string_view key, std::string_view value);
  Writer& text(std::string_view key, std::string_view value);
  Writer& ssid(std::string_view key, std::string_view value);

  // The keyfile, or the first value that cannot be written or does not read back as given.
  std::optional<Failure> failure() const;
  // Only when failure() is none.
  const std::string& keyfile() const { return text_; }

 private:
  std::string text_;
  std::string group_;
  std::vector<Reader::Expected> expected_;
  std::optional<Failure> unwritten_;
};

// The SSID rules alone, over a value GKeyFile already unescaped.
std::string ssidFromUnescaped(std::string_view value);

}  // namespace ulvi::nm_keyfile

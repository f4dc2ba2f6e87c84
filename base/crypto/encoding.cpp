/*
 * Converts bytes to and from base64, base64url and hex text. The two base64 forms share one
 * encoder and one decoder, and differ in the alphabet and in whether padding is written or
 * required. Decoding looks characters up in tables built at compile time from the same alphabets,
 * so both directions agree. Malformed text is reported by throwing CryptoError, and no partial
 * result is returned.
 */
#include "base/crypto/encoding.h"

#include <array>
#include <cstdint>

#include "base/crypto/errors.h"

namespace base::crypto {

namespace {

constexpr char kStd[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(ByteView data, const char* alphabet, bool pad) {
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  // Without padding this is an upper bound.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    // Packs three bytes into 24 bits and cuts them into four 6-bit indexes: "Man" is 0x4D616E,
    // which gives 19, 22, 5, 46 and so "TWFu".
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  const std::size_t rest = data.size() - i;
  // One byte fills two characters, the second with four zero bits at its end: "M" becomes "TQ", or
  // "TQ==" with padding.
  if (rest == 1) {
    const std::uint32_t v = data[i] << 16;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    if (pad) out += "==";
  } else if (rest == 2) {
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    if (pad) out += '=';
  }
  return out;
}

using Table = std::array<std::int8_t, 256>;

constexpr Table makeTable(const char* alphabet) {
  Table t{};
  // -1 marks characters outside the alphabet, which is why the elements are signed.
  for (auto& e : t) e = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}

constexpr Table kStdTable = makeTable(kStd);
constexpr Table kUrlTable = makeTable(kUrl);

[[noreturn]] void invalid(const char* name, const std::string& why) {
  throw CryptoError(std::string(name) + ": " + why);
}

Bytes decode(std::string_view text, const Table& table, bool paddingRequired, const char* name) {
  std::size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  const std::string_view body = text.substr(0, text.size() - pad);
  // Padding may be left out where it is optional, but once present it must be complete: base64url
  // takes "TQ" and "TQ==" but rejects "TQ=".
  if (pad > 0 || paddingRequired) {
    if (text.size() % 4 != 0) invalid(name, "length is not a multiple of 4");
  }
  // A single character left over carries 6 bits, too few for a byte.
  if (body.size() % 4 == 1) invalid(name, "truncated input");
  Bytes out;
  out.reserve(body.size() / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    // The cast keeps characters above 127 from becoming a negative index.
    const std::int8_t v = table[static_cast<unsigned char>(body[i])];
    if (v < 0) invalid(name, "invalid character at offset " + std::to_string(i));
    // For "TQ" the indexes 19 and 16 make 0x4D0 with 12 bits pending; dropping the low 4 yields
    // the byte 0x4D. Bits already written out may shift off the top unharmed, since at most 12 are
    // still needed.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // Leftover bits of the last character are ignored (non-canonical encodings decode like canonical ones).
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string base64Encode(ByteView data) { return encode(data, kStd, true); }

Bytes base64Decode(std::string_view text) { return decode(text, kStdTable, true, "base64"); }

std::string base64UrlEncode(ByteView data) { return encode(data, kUrl, false); }

Bytes base64UrlDecode(std::string_view text) { return decode(text, kUrlTable, false, "base64url"); }

std::string hexEncode(ByteView data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (std::uint8_t b : data) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

Bytes hexDecode(std::string_view text) {
  if (text.size() % 2 != 0) throw CryptoError("hex: odd length");
  Bytes out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = hexValue(text[2 * i]);
    const int lo = hexValue(text[2 * i + 1]);
    // The offset is that of the pair's first character, whichever of the two is wrong.
    if (hi < 0 || lo < 0) throw CryptoError("hex: invalid character near offset " + std::to_string(2 * i));
    out[i] = static_cast<std::uint8_t>((hi << 4) | lo);
  }
  return out;
}

}  // namespace base::crypto

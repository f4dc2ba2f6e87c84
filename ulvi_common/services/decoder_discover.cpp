#include "ulvi_common/services/decoder_discover.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "base/async/background.h"
#include "base/crypto/encoding.h"
#include "base/crypto/errors.h"
#include "base/crypto/rsa.h"
#include "base/json/json.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

using base::crypto::SecureBytes;
using base::crypto::SecureString;
using base::json::Json;

constexpr std::string_view kDecryptionFailed =
    "Decryption failed. Ensure the token is valid and the private key is correct.";
constexpr std::string_view kDecodeFailed = "Failed to decode or parse data: ";
// A PEM key of 16384 bits is about 12 KiB; anything much larger is not a key file.
constexpr std::size_t kMaxKeyFileSize = 64 * 1024;

// Closes the descriptor on every path.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens, checks and reads the key file in one go on the same descriptor, so that what was checked is what
// is read. A key others can read is no longer this machine's secret: it is refused, not used.
SecureString readKeyFile(const std::filesystem::path& path) {
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    const int err = errno;
    if (err == ENOENT) {
      smartPrint("Error: Private key file not found at " + path.string());
      throw KeyFileError("Private key file not found at path", path, std::error_code(err, std::generic_category()));
    }
    throw KeyFileError("Cannot open private key file", path, std::error_code(err, std::generic_category()));
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) {
    throw KeyFileError("Cannot examine private key file", path, std::error_code(errno, std::generic_category()));
  }
  if (!S_ISREG(st.st_mode)) {
    throw KeyFileError("Private key file is not a regular file", path);
  }
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
    logger().userError(std::string("Private key file refused: it is readable by group or others (mode ") + mode +
                       "): " + path.string());
    throw KeyFileError("Private key file is readable by group or others", path,
                       std::make_error_code(std::errc::permission_denied));
  }
  if (st.st_uid != ::geteuid()) {
    logger().userError("Private key file refused: it is not owned by the running user: " + path.string());
    throw KeyFileError("Private key file is not owned by the running user", path,
                       std::make_error_code(std::errc::permission_denied));
  }
  if (static_cast<std::size_t>(st.st_size) > kMaxKeyFileSize) {
    throw KeyFileError("Private key file is too large", path, std::make_error_code(std::errc::file_too_large));
  }
  smartPrint("Reading file content from " + path.string() + "...");
  SecureString text;
  text.reserve(static_cast<std::size_t>(st.st_size) + 1);
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(file.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      base::crypto::detail::cleanse(buf, sizeof buf);
      throw KeyFileError("Cannot read private key file", path, std::error_code(errno, std::generic_category()));
    }
    if (n == 0) break;
    if (text.size() + static_cast<std::size_t>(n) > kMaxKeyFileSize) {
      base::crypto::detail::cleanse(buf, sizeof buf);
      throw KeyFileError("Private key file is too large", path, std::make_error_code(std::errc::file_too_large));
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  base::crypto::detail::cleanse(buf, sizeof buf);
  return text;
}

// One DER length at p (short or long form up to four bytes); false when malformed or past `end`.
bool readLength(const std::uint8_t*& p, const std::uint8_t* end, std::size_t& len) {
  if (p >= end) return false;
  const std::uint8_t first = *p++;
  if (first < 0x80) {
    len = first;
  } else {
    const int count = first & 0x7f;
    if (count == 0 || count > 4 || end - p < count) return false;  // indefinite lengths are not DER
    len = 0;
    for (int i = 0; i < count; ++i) len = (len << 8) | *p++;
  }
  return len <= static_cast<std::size_t>(end - p);
}

// The tags of the elements of the outer sequence.
std::vector<std::uint8_t> outerSequenceTags(const SecureBytes& der) {
  const std::uint8_t* p = der.data();
  const std::uint8_t* end = p + der.size();
  if (p == end || *p++ != 0x30) throw KeyFormatError("Unsupported PEM format: the key is not an ASN.1 sequence");
  std::size_t len = 0;
  if (!readLength(p, end, len)) throw KeyFormatError("Unsupported PEM format: malformed DER length");
  const std::uint8_t* contentEnd = p + len;
  std::vector<std::uint8_t> tags;
  while (p < contentEnd) {
    const std::uint8_t tag = *p++;
    if ((tag & 0x1f) == 0x1f) throw KeyFormatError("Unsupported PEM format: unexpected DER tag");
    std::size_t elementLen = 0;
    if (!readLength(p, contentEnd, elementLen)) throw KeyFormatError("Unsupported PEM format: malformed DER length");
    tags.push_back(tag);
    p += elementLen;
  }
  return tags;
}

bool isUtf8(const SecureBytes& b) {
  return g_utf8_validate(reinterpret_cast<const char*>(b.data()), static_cast<gssize>(b.size()), nullptr) != 0;
}

}  // namespace

KioskPrivateKey parsePrivateKeyFromPem(std::string_view pem) {
  SecureString body;
  std::size_t pos = 0;
  while (pos <= pem.size()) {
    std::size_t eol = pem.find('\n', pos);
    if (eol == std::string_view::npos) eol = pem.size();
    std::string_view line = pem.substr(pos, eol - pos);
    while (!line.empty() && g_ascii_isspace(line.front())) line.remove_prefix(1);
    while (!line.empty() && g_ascii_isspace(line.back())) line.remove_suffix(1);
    if (!line.empty() && !line.starts_with("-----")) body.append(line.data(), line.size());
    pos = eol + 1;
  }
  SecureBytes der;
  try {
    auto decoded = base::crypto::base64Decode(body.view());
    der.assign(decoded.begin(), decoded.end());
    base::crypto::detail::cleanse(decoded.data(), decoded.size());
  } catch (const base::crypto::CryptoError&) {
    throw KeyFormatError("Unsupported PEM format: the key body is not valid Base64");
  }
  const auto tags = outerSequenceTags(der);
  if (tags.size() != 9) {
    throw KeyFormatError("Unsupported PEM format: Expected 9 elements for PKCS#1 RSA Private Key, found " +
                         std::to_string(tags.size()));
  }
  for (auto tag : tags) {
    if (tag != 0x02) throw KeyFormatError("Unsupported PEM format: PKCS#1 elements must be integers");
  }
  // A clean PEM for the decryption: whatever the file's line ends and labels were.
  std::string b64 = base::crypto::base64Encode(der);
  KioskPrivateKey key;
  key.pem.reserve(b64.size() + b64.size() / 64 + 64);
  key.pem.append("-----BEGIN RSA PRIVATE KEY-----\n");
  for (std::size_t i = 0; i < b64.size(); i += 64) {
    key.pem.append(b64, i, 64);
    key.pem.push_back('\n');
  }
  key.pem.append("-----END RSA PRIVATE KEY-----\n");
  base::crypto::detail::cleanse(b64.data(), b64.size());
  return key;
}

base::async::Task<SecureString> readPrivateKeyPemFromFile() {
  smartPrint("Attempting to read PEM key from file relative path: " + std::string(kKioskPrivateKeyRelativePath));
  const auto home = base::sys::Environment::current().get("HOME");
  if (!home) {
    throw KeyFileError(
        "Could not determine user home directory (HOME environment variable not available on this platform). This "
        "function is primarily designed for Linux/macOS.");
  }
  if (home->empty()) {
    throw KeyFileError(
        "Could not determine user home directory (HOME environment variable not set). This function is primarily "
        "designed for Linux/macOS.");
  }
  smartPrint("Home directory determined: " + *home);
  const auto path = base::sys::MachinePaths::current().resolve(*home + "/" + std::string(kKioskPrivateKeyRelativePath));
  smartPrint("Constructed full key file path: " + path.string());
  try {
    SecureString text = readKeyFile(path);
    if (text.empty()) {
      smartPrint("Error: Private key file is empty: " + path.string());
      throw std::runtime_error("Private key file is empty: " + path.string());
    }
    smartPrint("Successfully read PEM content from file.");
    co_return text;
  } catch (const KeyFileError& e) {
    smartLogError("FileSystemException accessing private key file: " + path.string(), e);
    throw KeyFileError("Failed to read private key file '" + path.string() +
                           "'. Ensure the file exists and the application has read permissions.",
                       e.path().empty() ? path : e.path(), e.code());
  } catch (const std::exception& e) {
    smartLogError("An unexpected error occurred while reading the key file '" + path.string() + "'", e);
    throw std::runtime_error("Unexpected error reading '" + path.string() + "': " + e.what());
  }
}

base::async::Task<std::optional<KioskPrivateKey>> getPrivateKey() {
  std::optional<std::string> failure;
  try {
    SecureString pem = co_await readPrivateKeyPemFromFile();
    co_return parsePrivateKeyFromPem(pem.view());
  } catch (const std::exception& e) {
    failure = e.what();
  }
  smartLogError("Error reading private key from file", *failure);
  co_return std::nullopt;
}

base::async::Task<Json> decryptTokenData(std::string token) {
  auto key = co_await getPrivateKey();
  SecureBytes ciphertext;
  try {
    auto decoded = base::crypto::base64Decode(token);
    ciphertext.assign(decoded.begin(), decoded.end());
  } catch (const base::crypto::CryptoError& e) {
    throw TokenDecryptionError(std::string(kDecodeFailed) + e.what());
  }
  if (!key) throw TokenDecryptionError(std::string(kDecryptionFailed));
  SecureBytes plain;
  try {
    // The private key's work (its parse and the decryption, a few milliseconds) is done by a worker: the loop
    // meanwhile paints the login page and answers the start-up check's probes.
    // Named, not a temporary of the co_await expression (g++ 12 destroys such temporaries twice).
    auto decrypting = base::async::runInBackground([pem = std::move(key->pem), ciphertext = std::move(ciphertext)] {
      return base::crypto::rsaOaepDecrypt(pem.view(), ciphertext, base::crypto::OaepHash::Sha256);
    });
    plain = co_await decrypting;
  } catch (const std::exception&) {
    throw TokenDecryptionError(std::string(kDecryptionFailed));
  }
  // The parser's own messages quote the text they stopped at, which here is the password: say only what failed.
  if (!isUtf8(plain)) throw TokenDecryptionError(std::string(kDecodeFailed) + "the plaintext is not valid UTF-8");
  auto value =
      base::json::tryParseJsonLenient(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
  if (!value) throw TokenDecryptionError(std::string(kDecodeFailed) + "the plaintext is not valid JSON");
  if (!value->is_object()) throw TokenDecryptionError(std::string(kDecryptionFailed));
  co_return std::move(*value);
}

}  // namespace ulvi

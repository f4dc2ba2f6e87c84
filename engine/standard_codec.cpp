/*
 * Turns values, method calls and answers into bytes and back. Writer appends to one growing buffer
 * and Reader moves a position through the caller's bytes, both recursing through lists and maps,
 * so the two must agree on tags, field order and widths. The decode functions read fields in the
 * order the encode functions write them, then call Reader::end to refuse leftovers. Malformed
 * input leaves by CodecError.
 */
#include "engine/standard_codec.h"

#include <bit>
#include <cstring>

namespace engine::codec {
namespace {

// These numbers go into the messages, so inserting or reordering a tag changes what existing bytes
// mean.
enum Tag : std::uint8_t { kNull = 0, kTrue, kFalse, kInt, kDouble, kString, kBytes, kList, kMap };
enum EnvelopeTag : std::uint8_t { kSuccess = 0, kError = 1 };
constexpr int kMaxDepth = 64;

class Writer {
 public:
  void byte(std::uint8_t b) { out_.push_back(b); }
  void size(std::size_t n) {
    // Seven bits go into each byte, lowest group first, with the high bit set while more follow:
    // 300 becomes 0xAC 0x02.
    while (n >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(n));
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void raw(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
  }
  void text(const std::string& s) {
    size(s.size());
    raw(s.data(), s.size());
  }

  void value(const Value& v) {
    const auto& s = v.storage();
    // The case numbers are the positions of the alternatives in Value::Storage, so the two must
    // change together.
    switch (s.index()) {
      case 0:
        byte(kNull);
        break;
      case 1:
        byte(std::get<bool>(s) ? kTrue : kFalse);
        break;
      case 2:
        byte(kInt);
        u64(static_cast<std::uint64_t>(std::get<std::int64_t>(s)));
        break;
      case 3:
        byte(kDouble);
        u64(std::bit_cast<std::uint64_t>(std::get<double>(s)));
        break;
      case 4:
        byte(kString);
        text(std::get<std::string>(s));
        break;
      case 5: {
        const auto& b = std::get<Bytes>(s);
        byte(kBytes);
        size(b.size());
        raw(b.data(), b.size());
        break;
      }
      case 6: {
        const auto& l = std::get<Value::List>(s);
        byte(kList);
        size(l.size());
        for (const auto& item : l) value(item);
        break;
      }
      case 7: {
        const auto& m = std::get<Value::Map>(s);
        byte(kMap);
        size(m.size());
        // The map iterates in key order, so equal maps give the same bytes however they were
        // filled.
        for (const auto& [k, item] : m) {
          text(k);
          value(item);
        }
        break;
      }
    }
  }

  Bytes take() { return std::move(out_); }

 private:
  Bytes out_;
};

class Reader {
 public:
  explicit Reader(const Bytes& in) : in_(in) {}

  std::uint8_t byte() {
    need(1);
    return in_[pos_++];
  }
  std::size_t size() {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      // Five bytes are accepted, at shifts 0 to 28; a fifth byte with its high bit set brings
      // shift to 35 and throws before another is read. That allows 35 bits, hence the 64-bit sum.
      if (shift > 28) throw CodecError("size too large");
      const std::uint8_t b = byte();
      n |= std::uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) break;
    }
    // Every element takes at least one byte, so a size beyond the rest is malformed.
    if (n > in_.size() - pos_) throw CodecError("size beyond the end of the message");
    return static_cast<std::size_t>(n);
  }
  std::uint64_t u64() {
    need(8);
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(in_[pos_ + i]) << (8 * i);
    pos_ += 8;
    return v;
  }
  std::string text() {
    const std::size_t n = size();
    std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return s;
  }

  Value value(int depth = 0) {
    // The outermost value has depth 0 and each enclosing list or map adds one, so depth 64 is
    // still read and 65 throws. This bounds the recursion that nested input can cause.
    if (depth > kMaxDepth) throw CodecError("nesting too deep");
    switch (byte()) {
      case kNull:
        return Value();
      case kTrue:
        return Value(true);
      case kFalse:
        return Value(false);
      case kInt:
        return Value(static_cast<std::int64_t>(u64()));
      case kDouble:
        return Value(std::bit_cast<double>(u64()));
      case kString:
        return Value(text());
      case kBytes: {
        const std::size_t n = size();
        Bytes b(in_.begin() + static_cast<std::ptrdiff_t>(pos_), in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return Value(std::move(b));
      }
      case kList: {
        const std::size_t n = size();
        Value::List l;
        // size() has already refused a count above the bytes left, so a short message claiming a
        // million items throws before anything is reserved.
        l.reserve(n);
        for (std::size_t i = 0; i < n; ++i) l.push_back(value(depth + 1));
        return Value(std::move(l));
      }
      case kMap: {
        const std::size_t n = size();
        Value::Map m;
        for (std::size_t i = 0; i < n; ++i) {
          // The key is read in its own statement because C++ does not fix the order in which
          // arguments are evaluated, and the key comes first in the bytes. When a key repeats, the
          // last value wins.
          std::string key = text();
          m.insert_or_assign(std::move(key), value(depth + 1));
        }
        return Value(std::move(m));
      }
      default:
        throw CodecError("unknown value tag");
    }
  }

  void end() const {
    if (pos_ != in_.size()) throw CodecError("trailing bytes after the message");
  }

 private:
  // pos_ never passes the end, so this subtraction cannot wrap, whereas pos_ + n could for a huge
  // n.
  void need(std::size_t n) const {
    if (in_.size() - pos_ < n) throw CodecError("message ends too early");
  }
  // Only a reference: the bytes must outlive the Reader.
  const Bytes& in_;
  std::size_t pos_ = 0;
};

}  // namespace

Bytes encodeValue(const Value& value) {
  Writer w;
  w.value(value);
  return w.take();
}

Value decodeValue(const Bytes& bytes) {
  Reader r(bytes);
  Value v = r.value();
  r.end();
  return v;
}

Bytes encodeMethodCall(const MethodCall& call) {
  Writer w;
  w.text(call.method);
  w.value(call.arguments);
  return w.take();
}

MethodCall decodeMethodCall(const Bytes& bytes) {
  Reader r(bytes);
  MethodCall call;
  call.method = r.text();
  call.arguments = r.value();
  r.end();
  return call;
}

Bytes encodeSuccess(const Value& result) {
  Writer w;
  w.byte(kSuccess);
  w.value(result);
  return w.take();
}

Bytes encodeError(const PlatformError& error) {
  Writer w;
  w.byte(kError);
  w.text(error.code);
  w.text(error.message);
  w.value(error.details);
  return w.take();
}

Envelope decodeEnvelope(const Bytes& bytes) {
  Reader r(bytes);
  Envelope e;
  switch (r.byte()) {
    case kSuccess:
      // Assigning sets the optional even when the value read is null, so a call that returns
      // nothing still counts as a success.
      e.result = r.value();
      break;
    case kError:
      e.error.code = r.text();
      e.error.message = r.text();
      e.error.details = r.value();
      break;
    default:
      throw CodecError("unknown envelope tag");
  }
  r.end();
  return e;
}

}  // namespace engine::codec

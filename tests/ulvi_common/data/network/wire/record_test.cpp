// The generic reader, writer, equality, hash and text form, on test records with one member of each kind.
#include <gtest/gtest.h>

#include <unordered_set>
#include <utility>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"
#include "ulvi_common/data/network/wire/envelope.h"
#include "ulvi_common/data/network/wire/record_definition.h"
#include "ulvi_common/data/network/wire/wire_record.h"

namespace wiretest {

using ulvi::wire::DateTime;
using ulvi::wire::JsonObject;
using ulvi::wire::JsonValue;

// The first member has no entry in the wire table below, so no JSON value reads as it and it has
// none to be written as.
enum class Color { swaggerGeneratedUnknown, red, green };
// The second argument is the prefix of the reader's name: the tests call colorNullableFromJson.
ULVI_WIRE_ENUM(Color, color)
enum class Level { swaggerGeneratedUnknown, value_0, value_4, value_4bis };
// Two members of this enum share the wire value 4, so that the choice between them can be tested.
ULVI_WIRE_ENUM(Level, level)

struct Inner {
  std::optional<std::string> name{};
  ULVI_WIRE_RECORD(Inner)
};

// The member types decide how each key is read. An optional may be absent, a plain list is always
// present, and the field table further down sets the keys and the order of writing.
struct Kinds {
  std::optional<std::string> text{};
  std::optional<std::int64_t> integer{};
  std::optional<double> real{};
  std::optional<bool> flag{};
  std::optional<DateTime> at{};
  std::optional<Inner> inner{};
  // A plain list has no absent state: a missing key or a null reads as an empty list, which is
  // written as [].
  std::vector<std::string> texts{};
  std::vector<std::int64_t> integers{};
  std::vector<bool> flags{};
  std::vector<Inner> inners{};
  std::vector<JsonValue> values{};
  // Reading fills this list as well, even though it is optional. Only a record built in code can
  // have it unset.
  std::optional<std::vector<std::string>> maybeTexts{};
  // Marked keepAbsent in the table, which is the one difference from maybeTexts: a missing key
  // stays absent and is not written.
  std::optional<std::vector<Inner>> keptAbsent{};
  std::optional<JsonObject> map{};
  std::optional<JsonValue> value{};
  std::optional<Color> color{};
  std::optional<Level> level{};
  ulvi::wire::SharedRecord<Inner> shared{};
  ULVI_WIRE_RECORD(Kinds)
};

// The members that are not optional are required. Reading fails when one is missing or null.
struct WithRequired {
  std::string id{};
  bool on = false;
  // The default has no wire value, so a record built in code and left at it is written without
  // this key.
  Color color = Color::swaggerGeneratedUnknown;
  std::optional<std::string> note{};
  ULVI_WIRE_RECORD(WithRequired)
};

// A namesake in another namespace is another type.
namespace other {
// Has the same member and the same key as the Inner outside, so only the type itself can tell them
// apart.
struct Inner {
  std::optional<std::string> name{};
  ULVI_WIRE_RECORD(Inner)
};
}  // namespace other

// Each entry pairs the name of a member with its wire value, which has to match exactly, letter
// case included.
ULVI_WIRE_ENUM_MEMBERS(Color, color, {"red", "Red"}, {"green", "Green"})
ULVI_WIRE_ENUM_MEMBERS(Level, level, {"value_0", 0}, {"value_4", 4}, {"value_4bis", 4})

ULVI_WIRE_FIELDS(Inner, {"name", &Inner::name})
ULVI_WIRE_FIELDS(other::Inner, {"name", &other::Inner::name})

ULVI_WIRE_FIELDS(Kinds, {"text", &Kinds::text}, {"integer", &Kinds::integer}, {"real", &Kinds::real},
                 {"flag", &Kinds::flag}, {"at", &Kinds::at}, {"inner", &Kinds::inner}, {"texts", &Kinds::texts},
                 {"integers", &Kinds::integers}, {"flags", &Kinds::flags}, {"inners", &Kinds::inners},
                 {"values", &Kinds::values}, {"maybeTexts", &Kinds::maybeTexts},
                 {"keptAbsent", &Kinds::keptAbsent, ulvi::wire::keepAbsent}, {"map", &Kinds::map},
                 {"value", &Kinds::value}, {"color", &Kinds::color}, {"level", &Kinds::level},
                 {"shared", &Kinds::shared})

ULVI_WIRE_FIELDS(WithRequired, {"id", &WithRequired::id}, {"on", &WithRequired::on}, {"color", &WithRequired::color},
                 {"note", &WithRequired::note})

namespace {

using base::json::Json;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

// What a reader writes back for an object without keys: the lists that are always present.
constexpr const char* kEmptyWritten =
    R"({"texts":[],"integers":[],"flags":[],"inners":[],"values":[],"maybeTexts":[]})";

// One member given one JSON value: what the writer gives back under that key, or that the key is left
// out, or that the read fails.
TEST(WireRecordTest, ReadsEachKindAndWritesItBack) {
  enum Outcome { kWritten, kLeftOut, kFails };
  struct Case {
    const char* key;
    const char* given;
    Outcome outcome;
    const char* written = nullptr;  // or, for kFails, where the error points when not at the key
  };
  // Integers are cut towards zero, so 2.9 gives 2 and -2.9 gives -2, but a value beyond 64 bits
  // fails. An enum is not cut: 4.5 matches no member and reads as absent. When an element of a
  // list fails, the error points at its index.
  const Case cases[] = {
      {"text", R"("a")", kWritten, R"("a")"},
      {"text", "5", kFails},
      {"text", "true", kFails},
      {"text", "null", kLeftOut},
      {"integer", "7", kWritten, "7"},
      {"integer", "2.9", kWritten, "2"},
      {"integer", "-2.9", kWritten, "-2"},
      {"integer", "-9223372036854775808", kWritten, "-9223372036854775808"},
      {"integer", "9223372036854775808", kFails},  // beyond int64: no wrap-around
      {"integer", "1e19", kFails},
      {"integer", R"("7")", kFails},
      {"integer", "false", kFails},
      {"real", "12", kWritten, "12.0"},
      {"real", "1.5", kWritten, "1.5"},
      {"real", R"("1.5")", kFails},
      {"flag", "false", kWritten, "false"},
      {"flag", "0", kFails},
      {"flag", R"("true")", kFails},
      {"at", R"("2024-03-01T12:00:00+02:00")", kWritten, R"("2024-03-01T10:00:00.000Z")"},
      {"at", R"("2024-03-01")", kWritten, R"("2024-03-01T00:00:00.000")"},
      {"at", R"("yesterday")", kFails},
      {"at", "1709287200000", kFails},
      {"inner", R"({"name":"x","unknown":1})", kWritten, R"({"name":"x"})"},
      {"inner", "{}", kWritten, "{}"},
      {"inner", "[]", kFails},
      {"inner", R"("x")", kFails},
      {"texts", "null", kWritten, "[]"},
      {"texts", "[]", kWritten, "[]"},
      {"texts", R"(["b","a"])", kWritten, R"(["b","a"])"},
      {"texts", R"(["a",null])", kFails, "texts[1]"},
      {"texts", R"(["a",1])", kFails, "texts[1]"},
      {"texts", "{}", kFails},
      {"integers", "[1,2.7,-2.7]", kWritten, "[1,2,-2]"},
      {"integers", R"(["1"])", kFails, "integers[0]"},
      {"flags", "[true,false]", kWritten, "[true,false]"},
      {"flags", "[1]", kFails, "flags[0]"},
      {"inners", R"([{"name":"a"},{}])", kWritten, R"([{"name":"a"},{}])"},
      {"inners", "[null]", kFails, "inners[0]"},
      {"inners", "[1]", kFails, "inners[0]"},
      {"values", R"([1,"a",{"z":[],"b":1}])", kWritten, R"([1,"a",{"z":[],"b":1}])"},
      {"values", "[1,null]", kFails, "values[1]"},
      {"maybeTexts", "null", kWritten, "[]"},
      {"maybeTexts", R"(["a"])", kWritten, R"(["a"])"},
      {"keptAbsent", "null", kLeftOut},
      {"keptAbsent", "[]", kWritten, "[]"},
      {"keptAbsent", "{}", kFails},
      {"map", R"({"z":1,"a":{"c":null}})", kWritten, R"({"z":1,"a":{"c":null}})"},
      {"map", "[]", kFails},
      {"value", "5", kWritten, "5"},
      {"value", R"({"z":1,"a":[null]})", kWritten, R"({"z":1,"a":[null]})"},
      {"value", "null", kLeftOut},
      {"color", R"("Red")", kWritten, R"("Red")"},
      {"color", R"("red")", kLeftOut},   // letter case matters
      {"color", R"("Blue")", kLeftOut},  // unknown values read as absent, never as an error
      {"color", "1", kLeftOut},
      {"level", "4", kWritten, "4"},
      {"level", "4.0", kWritten, "4"},
      {"level", "0", kWritten, "0"},
      {"level", R"("4")", kLeftOut},
      {"level", "4.5", kLeftOut},
      {"shared", R"({"name":"x","unknown":1})", kWritten, R"({"name":"x"})"},
      {"shared", "{}", kWritten, "{}"},
      {"shared", "null", kLeftOut},
      {"shared", "[]", kFails},
      {"shared", R"({"name":5})", kFails, "shared.name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.given);
    Json input = Json::object();
    // The object holds this one key only, so an error or a written value can come from no other
    // member.
    input[c.key] = json(c.given);
    if (c.outcome == kFails) {
      // Most failures point at the key itself. A case that fails further in gives its own path.
      expectReadFails<Kinds>(input, c.written ? c.written : c.key);
      continue;
    }
    const Json written = Kinds::fromJson(input).toJson();
    if (c.outcome == kLeftOut) {
      EXPECT_FALSE(written.contains(c.key)) << written.dump();
    } else {
      ASSERT_TRUE(written.contains(c.key)) << written.dump();
      // Compared as text, because 12 and 12.0 would be equal as numbers, and because the order of
      // keys in free values has to be kept.
      EXPECT_EQ(written[c.key].dump(), c.written);
    }
  }
}

TEST(WireRecordTest, AbsentNullAndUnknownKeysWriteOnlyTheAlwaysPresentLists) {
  // In the second text, Text differs from the known key by its capital, and two known keys are
  // given as null. It must read exactly like the empty object.
  for (const char* given : {"{}", R"({"Text":"a","unknown":{"x":1},"keptAbsent":null,"color":null})"}) {
    const Kinds read = Kinds::fromJson(json(given));
    EXPECT_FALSE(read.text || read.keptAbsent || read.color) << given;
    // Present but empty after a read, unlike keptAbsent on the line before.
    EXPECT_TRUE(read.maybeTexts && read.maybeTexts->empty()) << given;
    EXPECT_EQ(read.toString(), kEmptyWritten) << given;
  }
  // A record built in code may leave an optional list unset; it is then left out.
  EXPECT_EQ(Kinds{}.toJson().contains("maybeTexts"), false);
}

TEST(WireRecordTest, WritesInTableOrderWithNestedValuesInline) {
  // The keys are given in the reverse of the table's order, so a writer that followed the input
  // would fail.
  const Kinds read = Kinds::fromJson(json(R"({"level":4,"inners":[{"name":"b"}],"inner":{"name":"a"},"text":"t"})"));
  EXPECT_EQ(read.toString(),
            R"({"text":"t","inner":{"name":"a"},"texts":[],"integers":[],"flags":[],"inners":[{"name":"b"}],)"
            R"("values":[],"maybeTexts":[],"level":4})");
  // Control characters are escaped, other characters kept.
  EXPECT_EQ(Inner{.name = "é\"\n\x01"}.toString(), R"({"name":"é\"\n\u0001"})");
}

TEST(WireRecordTest, ErrorsNameTheRecordAndThePath) {
  try {
    (void)Kinds::fromJson(json(R"({"inners":[{},{"name":3}]})"));
    FAIL() << "read did not fail";
  } catch (const ulvi::wire::ReadError& e) {
    // The fault lies in an Inner, yet the error names the record the read began with. The path
    // starts there and leads to the second element's name.
    EXPECT_EQ(e.record(), "wiretest::Kinds");
    EXPECT_EQ(e.path(), "inners[1].name");
  }
  // The value as a whole is of the wrong kind, so there is no member for a path to name.
  expectReadFails<Kinds>(json("[]"));
  expectReadFails<Kinds>(json(R"("text")"));
}

TEST(WireRecordTest, RequiredMembersMustBePresentAndAreAlwaysWritten) {
  expectReadFails<WithRequired>(json(R"({"on":true,"color":"Red"})"), "id");
  expectReadFails<WithRequired>(json(R"({"id":null,"on":true,"color":"Red"})"), "id");
  // An unknown enum value reads as absent. That is harmless for an optional member but fails a
  // required one.
  expectReadFails<WithRequired>(json(R"({"id":"a","on":true,"color":"Blue"})"), "color");
  const auto read = WithRequired::fromJson(json(R"({"note":"n","color":"Green","on":false,"id":"a"})"));
  EXPECT_EQ(read.toString(), R"({"id":"a","on":false,"color":"Green","note":"n"})");
  // Built in code: required members are written even at their defaults (an unknown enum has no value).
  EXPECT_EQ(WithRequired{}.toString(), R"({"id":"","on":false})");
}

TEST(WireRecordTest, EqualityAndHashFollowTheValues) {
  // Sets each member of Kinds, so the round trip and the comparisons below leave none out.
  const Json full = json(R"({"text":"t","integer":1,"real":0.5,"flag":true,"at":"2024-03-01T10:00:00Z",
      "inner":{"name":"n"},"texts":["a","b"],"integers":[1],"flags":[true],"inners":[{}],"values":[{"a":1}],
      "maybeTexts":["m"],"keptAbsent":[{"name":"k"}],"map":{"a":1,"b":[1,2]},"value":{"x":1.0,"y":2},
      "color":"Green","level":0,"shared":{"name":"s"}})");
  expectRoundTrip<Kinds>(full);
  const Kinds a = Kinds::fromJson(full);
  EXPECT_TRUE(a == Kinds::fromJson(full));

  // Free maps and values compare without regard to key order and numbers numerically.
  Json reordered = full;
  // The keys are swapped and 1 becomes 1.0, which must change neither equality nor the hash.
  reordered["map"] = json(R"({"b":[1,2],"a":1.0})");
  reordered["value"] = json(R"({"y":2.0,"x":1})");
  const Kinds b = Kinds::fromJson(reordered);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.hashCode(), b.hashCode());
  // The set comes down to one element only if the hash and the equality both agree.
  EXPECT_EQ(std::unordered_set<Kinds>({a, b}).size(), 1u);

  // Any other difference, including list order and the UTC flag of a date, makes them unequal.
  const std::pair<const char*, const char*> changes[] = {
      {"texts", R"(["b","a"])"},
      {"integers", "[]"},
      {"inners", R"([{"name":""}])"},
      {"keptAbsent", "null"},
      {"at", R"("2024-03-01T10:00:00")"},
      {"real", "0.25"},
      {"color", R"("Red")"},
      {"value", R"({"x":1,"y":3})"},
      {"map", R"({"a":1,"b":[2,1]})"},
      {"shared", "{}"},
      {"shared", "null"},
  };
  // Each pass changes one member of the full record, so an equal result would point at a member
  // that the comparison leaves out. The inners case sets an empty name against an absent one.
  for (const auto& [key, value] : changes) {
    // Starts from a fresh copy each time, so that the changes do not add up and hide one another.
    Json changed = full;
    changed[key] = json(value);
    EXPECT_FALSE(a == Kinds::fromJson(changed)) << key;
  }
}

// A SharedRecord member is used as the std::optional it stands for; its copies hold one value until one of them
// is written through, which then writes its own copy only.
TEST(WireRecordTest, SharedRecordCopiesShareUntilOneIsWritten) {
  Kinds a;
  EXPECT_FALSE(a.shared);
  EXPECT_EQ(a.shared, std::nullopt);
  a.shared = Inner{.name = "a"};
  // Const on purpose: access through b then uses the const operators, which do not give it a value
  // of its own.
  const Kinds b = a;
  EXPECT_TRUE(b.shared.sharesWith(a.shared));
  EXPECT_EQ(b.shared->name, "a");  // a const read keeps the value shared
  EXPECT_TRUE(b.shared.sharesWith(a.shared));

  Kinds c = b;
  // Access through the non-const arrow counts as writing, so c gets its own copy before the name
  // changes, and a and b keep theirs.
  c.shared->name = "c";
  EXPECT_FALSE(c.shared.sharesWith(b.shared));
  EXPECT_EQ(a.shared->name, "a");
  EXPECT_EQ(b.shared->name, "a");
  EXPECT_EQ(c.shared, (Inner{.name = "c"}));
  EXPECT_FALSE(b == c);
  c.shared.value().name = "a";  // equal again, though not shared: compared by value
  EXPECT_TRUE(b == c);
  EXPECT_EQ(b.hashCode(), c.hashCode());

  Kinds d = a;
  // Puts a new value into d alone. The one that a holds is not touched, as the check after the
  // reset shows.
  d.shared.emplace().name = "d";
  d.shared.reset();
  EXPECT_EQ(a.shared->name, "a");
  EXPECT_EQ(d.shared.value_or(Inner{.name = "none"}).name, "none");
  // The cast selects the const form of value, which throws on an empty holder as std::optional
  // does.
  EXPECT_THROW((void)std::as_const(d).shared.value(), std::bad_optional_access);

  // Taken out: moved when this holder is the only one, copied when another shares it.
  Kinds e = a;
  // The value is shared with a at this point, so it has to be copied out. Afterwards e is empty
  // and a still has its name.
  EXPECT_EQ(std::move(e.shared).optional(), (Inner{.name = "a"}));
  EXPECT_FALSE(e.shared);
  EXPECT_EQ(a.shared->name, "a");
  Kinds f;
  // A hundred characters are too many for a string's inner buffer, so the text sits on the heap
  // and keeps its address when the string is moved.
  f.shared = Inner{.name = std::string(100, 'f')};
  const char* const data = f.shared->name->data();
  // Compares the two addresses, not the text. They agree only if the sole holder moved its string
  // out, since a copy would have its own memory.
  EXPECT_EQ(std::move(f.shared).value_or(Inner{}).name->data(), data);
}

TEST(WireRecordTest, NamesakesAreDistinctTypes) {
  // Checked by the compiler: the two types must not even be comparable with each other, however
  // alike their members are.
  static_assert(!std::equality_comparable_with<Inner, other::Inner>);
  EXPECT_NE(Inner::wireSchema().typeHash(), other::Inner::wireSchema().typeHash());
  EXPECT_EQ(other::Inner::wireSchema().name(), "wiretest::other::Inner");
}

TEST(WireEnumTest, ReaderTextFormAndWireValue) {
  EXPECT_EQ(colorNullableFromJson(json(R"("Green")")), Color::green);
  EXPECT_EQ(colorNullableFromJson(json(R"("GREEN")")), std::nullopt);
  // A null and an unknown text give the same empty result, so a caller cannot tell them apart.
  EXPECT_EQ(colorNullableFromJson(json("null")), std::nullopt);
  // The first member with a matching wire value wins.
  EXPECT_EQ(levelNullableFromJson(json("4.0")), Level::value_4);
  // This form is made of the type and the member name and not of the wire value, so the member
  // without a wire value has one too.
  EXPECT_EQ(toString(Color::green), "Color.green");
  EXPECT_EQ(toString(Level::swaggerGeneratedUnknown), "Level.swaggerGeneratedUnknown");
  EXPECT_EQ(ulvi::wire::enumToJson(Color::red).dump(), R"("Red")");
  // Gives null rather than an invented text, in line with the writer leaving such a member out.
  EXPECT_TRUE(ulvi::wire::enumToJson(Color::swaggerGeneratedUnknown).is_null());
}

// Tables that forget a member, repeat a key or misuse a flag are refused when built.
struct Pair {
  // Three members of different types, so a table can forget one in the middle or at the end.
  std::optional<std::string> a{};
  std::optional<std::int64_t> b{};
  std::optional<bool> c{};
};

TEST(WireSchemaTest, RefusesBrokenTables) {
  using ulvi::wire::makeSchema;
  EXPECT_NO_THROW(makeSchema<Pair>({{"a", &Pair::a}, {"b", &Pair::b}, {"c", &Pair::c}}));
  // The middle member is missing here and the last one on the next line. Both must be noticed,
  // although the entries that remain are valid by themselves.
  EXPECT_THROW(makeSchema<Pair>({{"a", &Pair::a}, {"c", &Pair::c}}), std::logic_error);
  EXPECT_THROW(makeSchema<Pair>({{"a", &Pair::a}, {"b", &Pair::b}}), std::logic_error);
  EXPECT_THROW(makeSchema<Pair>({{"a", &Pair::a}, {"a", &Pair::b}, {"c", &Pair::c}}), std::logic_error);
  // Each key is different, but one member is listed under two of them, which would read and write
  // it twice.
  EXPECT_THROW(makeSchema<Pair>({{"a", &Pair::a}, {"b", &Pair::b}, {"b2", &Pair::b}, {"c", &Pair::c}}),
               std::logic_error);
  // The flag keepAbsent is meant for optional lists, such as keptAbsent above. On a text member it
  // is refused.
  EXPECT_THROW(makeSchema<Pair>({{"a", &Pair::a, ulvi::wire::keepAbsent}, {"b", &Pair::b}, {"c", &Pair::c}}),
               std::logic_error);
}

// Hostile outside text through the DOM reader of a record with free members and of a list of records: each
// gives the record or a clear error, in linear time, and the process lives.
TEST(WireTextTest, HostileTextGivesTheRecordOrAClearError) {
  // Opens and closes that many arrays inside each other, so a depth of 3 gives [[[]]].
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  std::string manyKeys = "{";
  // Only the first key goes without a comma in front, so the text begins with k0, then k1, each
  // with its own number as value.
  for (int i = 0; i < 100000; ++i) manyKeys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  manyKeys += "}";
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // nullptr: reads
  };
  // The object of the record counts as one level. A free value 511 deep therefore reaches the
  // limit of 512 and still reads, while one that is 512 deep comes to 513 and fails. The huge
  // string has 8 << 20, or 8,388,608, characters.
  const std::vector<Case> cases{
      {"free value 510 deep (511 with the record)", "{\"value\":" + nested(510) + "}", nullptr},
      {"free value 511 deep (512 with the record)", "{\"value\":" + nested(511) + "}", nullptr},
      {"free value 512 deep (513 with the record)", "{\"value\":" + nested(512) + "}", "nested deeper than 512"},
      {"100,000 deep", "{\"value\":" + nested(100000) + "}", "nested deeper than 512"},
      {"map of 100,000 keys", "{\"map\":" + manyKeys + "}", nullptr},
      {"huge string", "{\"text\":\"" + std::string(8 << 20, 'x') + "\"}", nullptr},
      {"wrong kind", "{\"integer\":\"1\"}", "integer: expected a number, got string"},
      {"integer beyond 64 bits", "{\"integer\":123456789012345678901234567890}", "integer out of the 64-bit range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Catches the common base class, because too deep a nesting fails in the parser and a wrong
    // kind in the record reader, with different exception types.
    try {
      const Kinds k = Kinds::fromText(c.text);
      // Reached only when the read succeeded, so it fails for a case that should have given an
      // error.
      EXPECT_EQ(c.error, nullptr) << "read";
    } catch (const std::exception& e) {
      // Has to stop here when no error was expected, since the next line would otherwise search
      // for a null pointer.
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  // Reading without an error is not enough: the count shows that none of the keys was lost.
  EXPECT_EQ(Kinds::fromText("{\"map\":" + manyKeys + "}").map->get().size(), 100000u);
  // A repeated key is read once, with its last value, as from a Json.
  const std::string repeated = R"({"text":1,"integer":2,"text":"last","map":{"a":1,"a":2}})";
  EXPECT_EQ(Kinds::fromText(repeated), Kinds::fromJson(base::json::parseJsonLenient(repeated)));
  EXPECT_EQ(Kinds::fromText(repeated).text, "last");
  // The last value counts even when it is null, so the text that was read before it does not
  // remain.
  EXPECT_EQ(Kinds::fromText(R"({"text":"first","text":null})").text, std::nullopt);

  using List = ulvi::wire::Envelope<std::vector<Inner>>;
  // The rule of the last value also holds for a record inside a list, so the second name ends up
  // as c.
  const auto list = List::fromText(R"({"data":[{"name":"a"},{"name":"b","name":"c"}],"status":200})");
  ASSERT_EQ(list.data.size(), 2u);
  EXPECT_EQ(list.data[1].name, "c");
  // The depth limit applies under data as well and fails as a JSON error, whereas the null element
  // on the next line is well-formed JSON and fails in the record reader.
  EXPECT_THROW((void)List::fromText("{\"data\":" + nested(100000) + "}"), base::json::JsonError);
  EXPECT_THROW((void)List::fromText(R"({"data":[{"name":"a"},null]})"), ulvi::wire::ReadError);
}

}  // namespace
}  // namespace wiretest

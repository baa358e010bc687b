#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <deque>
#include <string>
#include <string_view>

#include "Lexer/model.hpp"
#include "name_map.hpp"

namespace {

using line::Tag;
using line::Value;
using line::Variables;
using line::arithmetic::Number;

// Names live in a store of their own, as the run's texts do.
std::string_view keep(std::deque<std::string>& names, std::string name) { return names.emplace_back(std::move(name)); }

std::string name_of(int i) {
  std::string name = "v";
  name += std::to_string(i);
  return name;
}

// Each kind of value comes back as it went in, under its tag; a later
// assign replaces value and tag, input keeps the tag.
TEST(LineVariables, ValuesAndTagsComeBack) {
  const mpz_class wide("123456789012345678901234567890");
  const struct {
    std::string_view name;
    Value value;
    Tag tag;
  } cases[] = {
      {"s", Value{std::string("text")}, Tag::str},
      {"", Value{std::string()}, Tag::integer},
      {"i", Value{Number{std::int64_t{-5}}}, Tag::integer},
      {"f", Value{Number{-0.0}}, Tag::floating},
      {"w", Value{Number{wide}}, Tag::integer},
  };
  Variables table;
  for (const auto& c : cases) {
    table.assign(c.name, c.value, c.tag);
  }
  for (const auto& c : cases) {
    EXPECT_EQ(table.value(c.name), c.value) << c.name;
    EXPECT_EQ(table.tag(c.name), c.tag) << c.name;
  }
  EXPECT_TRUE(std::signbit(std::get<double>(std::get<Number>(*table.value("f")))));
  EXPECT_EQ(table.size(), 5u);

  table.assign("w", Value{std::string("now a text")}, Tag::floating);
  EXPECT_EQ(table.value("w"), Value{std::string("now a text")});
  EXPECT_EQ(table.tag("w"), Tag::floating);
  EXPECT_TRUE(table.set_text("i", "typed"));
  EXPECT_EQ(table.value("i"), Value{std::string("typed")});
  EXPECT_EQ(table.tag("i"), Tag::integer);
  EXPECT_FALSE(table.set_text("none", "x"));
  EXPECT_FALSE(table.value("none"));
  EXPECT_EQ(table.size(), 5u);
}

// Many names, through several growths, with erased ones between: every
// name finds its own entry, an erased one none until assigned again, and a
// copy is a table of its own.
TEST(LineVariables, GrowsAndErases) {
  std::deque<std::string> names;
  Variables table;
  constexpr int count = 20000;
  for (int i = 0; i < count; ++i) {
    table.assign(keep(names, name_of(i)), Value{Number{std::int64_t{i}}}, Tag::integer);
    if (i % 3 == 0) {
      EXPECT_TRUE(table.erase(names.back()));
    }
  }
  EXPECT_FALSE(table.erase("v0"));
  for (int i = 0; i < count; ++i) {
    const auto held = table.value(name_of(i));
    if (i % 3 == 0) {
      EXPECT_FALSE(held) << i;
    } else {
      EXPECT_EQ(held, Value{Number{std::int64_t{i}}}) << i;
    }
  }
  Variables copy = table;
  for (int i = 0; i < count; i += 3) {
    copy.assign(names[static_cast<std::size_t>(i)], Value{std::string("back")}, Tag::str);
  }
  EXPECT_EQ(copy.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(table.size(), static_cast<std::size_t>(count - (count + 2) / 3));
  EXPECT_EQ(copy.value("v3"), Value{std::string("back")});
  EXPECT_FALSE(table.contains("v3"));
}

// Merging keeps the entries already there and adds the others; the merged
// table is left empty.
TEST(LineVariables, MergeMissingKeepsOwnEntries) {
  Variables own;
  own.assign("a", Value{std::string("own")}, Tag::str);
  Variables other;
  other.assign("a", Value{std::string("other")}, Tag::str);
  other.assign("b", Value{Number{mpz_class("99999999999999999999")}}, Tag::integer);
  other.assign("gone", Value{std::string("x")}, Tag::str);
  other.erase("gone");
  own.merge_missing(std::move(other));
  EXPECT_EQ(own.value("a"), Value{std::string("own")});
  EXPECT_EQ(own.value("b"), Value{Number{mpz_class("99999999999999999999")}});
  EXPECT_FALSE(own.contains("gone"));
  EXPECT_EQ(own.size(), 2u);
  EXPECT_TRUE(other.empty());  // NOLINT(bugprone-use-after-move): merging leaves it empty

  // Into an empty table, and from one: the entries are those of the full one.
  Variables empty;
  const Variables empty_copy = empty;
  empty.merge_missing(Variables(own));
  EXPECT_EQ(empty.value("b"), own.value("b"));
  EXPECT_EQ(empty.size(), 2u);
  own.merge_missing(Variables(empty_copy));
  EXPECT_EQ(own.size(), 2u);
  EXPECT_FALSE(empty_copy.contains("a"));
}

// The hand-made table against the library's map on a long run of random
// assigns, erases and merges over a few hundred names: every name reads the
// same from both, through growths and erased slots.
TEST(LineVariables, AgreesWithNameMap) {
  std::deque<std::string> names;
  for (int i = 0; i < 300; ++i) {
    keep(names, name_of(i));
  }
  NameMap<std::pair<Value, Tag>> reference;
  Variables table;
  std::mt19937 random(17);
  const auto pick = [&] { return std::string_view(names[random() % names.size()]); };
  for (int step = 0; step < 20000; ++step) {
    const std::string_view name = pick();
    const auto choice = random() % 10;
    if (choice < 6) {
      const Value value = choice < 3 ? Value{Number{std::int64_t{step}}} : Value{std::to_string(step)};
      const Tag tag = static_cast<Tag>(choice % 3);
      table.assign(name, value, tag);
      reference.insert_or_assign(std::string(name), std::pair{value, tag});
    } else if (choice < 9) {
      EXPECT_EQ(table.erase(name), reference.erase(std::string(name)) == 1) << name;
    } else {
      Variables other;
      other.assign(pick(), Value{std::string("merged")}, Tag::str);
      other.assign(pick(), Value{Number{0.5}}, Tag::floating);
      for (const std::string_view merged : {pick(), pick()}) {
        other.assign(merged, Value{Number{mpz_class("123456789012345678901")}}, Tag::integer);
      }
      Variables copy = other;
      for (const std::string& each : names) {
        if (copy.contains(each)) {
          reference.try_emplace(each, std::pair{*copy.value(each), *copy.tag(each)});
        }
      }
      table.merge_missing(std::move(other));
    }
  }
  EXPECT_EQ(table.size(), reference.size());
  for (const std::string& name : names) {
    const auto found = reference.find(name);
    if (found == reference.end()) {
      EXPECT_FALSE(table.contains(name)) << name;
      continue;
    }
    EXPECT_EQ(table.value(name), found->second.first) << name;
    EXPECT_EQ(table.tag(name), found->second.second) << name;
  }
}

}  // namespace

// The semicolon variable table keeps names and values that lie in the
// source as places there and copies the others; both kinds must read back
// alike through replacements, erasures and growth.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "model.hpp"
#include "name_map.hpp"

namespace {

using semicolon::Entry;
using semicolon::Variable;
using semicolon::Variables;

std::shared_ptr<const source_text::Text> text_of(std::string_view text) {
  std::unique_ptr<char[]> bytes(new char[text.size()]);
  std::copy(text.begin(), text.end(), bytes.get());
  return std::make_shared<const source_text::Text>(std::move(bytes), 0, text.size());
}

// "n12": a name or text of a number.
std::string numbered(char letter, std::size_t number) {
  std::string text(1, letter);
  text += std::to_string(number);
  return text;
}

// A long run of random changes against the library's map, over names and
// values taken either from the source or from texts outside it.
TEST(SemicolonVariables, AgreesWithNameMap) {
  std::string words;
  for (std::size_t i = 0; i < 200; ++i) {
    words += numbered('n', i);
    words += ' ';
  }
  const auto source = text_of(words);
  const std::string_view in_source = source->view();
  Variables table(source);
  NameMap<std::optional<std::pair<std::string, std::string_view>>> reference;
  std::mt19937 random(29);
  const auto word = [&](std::size_t i) {
    const std::string name = numbered('n', i);
    std::size_t at = 0;
    while (in_source.substr(at, name.size() + 1) != name + ' ') {
      at = in_source.find(' ', at) + 1;
    }
    return in_source.substr(at, name.size());
  };
  for (std::size_t step = 0; step < 20000; ++step) {
    const std::size_t i = random() % 200;
    const bool outside = random() % 4 == 0;
    const std::string copied = std::string(word(i));  // the same name, outside the source
    const std::string_view name = outside ? std::string_view(copied) : word(i);
    const std::string_view tag = step % 2 == 0 ? std::string_view("str") : std::string_view("int");
    const auto choice = random() % 10;
    if (choice < 4) {
      const std::string value = numbered('v', step);
      const std::string_view kept = outside ? std::string_view(value) : word(random() % 200);
      table.assign(name, Variable{kept, tag});
      reference.insert_or_assign(std::string(name), std::pair{std::string(kept), tag});
    } else if (choice < 5) {
      table.assign(name, Entry{});
      reference.insert_or_assign(std::string(name), std::nullopt);
    } else if (choice < 7) {
      const std::string line = numbered('l', step);
      const auto found = reference.find(name);
      const bool slot = found != reference.end() && found->second;
      EXPECT_EQ(table.set_value(name, line), slot) << name;
      if (slot) {
        found->second->first = line;
      }
    } else {
      EXPECT_EQ(table.erase(name), reference.erase(std::string(name)) == 1) << name;
    }
  }
  EXPECT_EQ(table.size(), reference.size());
  for (std::size_t i = 0; i < 200; ++i) {
    const std::string name(word(i));
    const auto expected = reference.find(name);
    const auto found = table.find(name);
    ASSERT_EQ(found.has_value(), expected != reference.end()) << name;
    if (!found) {
      continue;
    }
    ASSERT_EQ(found->has_value(), expected->second.has_value()) << name;
    if (*found) {
      EXPECT_EQ((*found)->value, expected->second->first) << name;
      EXPECT_EQ((*found)->tag, expected->second->second) << name;
    }
  }
}

}  // namespace

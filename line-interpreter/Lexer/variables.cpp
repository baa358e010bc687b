#include "variables.hpp"

#include <algorithm>
#include <tuple>

namespace line {

namespace {

// The web toolchain's library has no std::bit_cast; the builtin behind it is
// in every compiler we build with.
template <class To, class From>
To bits_as(const From& from) {
  return __builtin_bit_cast(To, from);
}

}  // namespace

template <class T>
std::uint64_t VariableTable::Pool<T>::put(T value) {
  if (free_.empty()) {
    items_.push_back(std::move(value));
    return items_.size() - 1;
  }
  const std::uint64_t place = free_.back();
  free_.pop_back();
  items_[place] = std::move(value);
  return place;
}

template <class T>
void VariableTable::Pool<T>::give_back(std::uint64_t place) {
  T().swap(items_[place]);  // frees the value's storage now
  free_.push_back(place);
}

Value VariableTable::value_of(std::uint32_t entry) const {
  const std::uint64_t payload = table_.payload(entry);
  switch (kind_of(entry)) {
    case Kind::small:
      return arithmetic::Number{bits_as<std::int64_t>(payload)};
    case Kind::fraction:
      return arithmetic::Number{bits_as<double>(payload)};
    case Kind::text:
      return texts_[payload];
    default:
      return arithmetic::Number{wides_[payload]};
  }
}

std::pair<std::uint64_t, std::uint8_t> VariableTable::stored(Value&& value, Tag tag) {
  if (auto* text = std::get_if<std::string>(&value)) {
    return {texts_.put(std::move(*text)), mark_of(Kind::text, tag)};
  }
  auto& number = std::get<arithmetic::Number>(value);
  if (const auto* small = std::get_if<std::int64_t>(&number)) {
    return {bits_as<std::uint64_t>(*small), mark_of(Kind::small, tag)};
  }
  if (const auto* fraction = std::get_if<double>(&number)) {
    return {bits_as<std::uint64_t>(*fraction), mark_of(Kind::fraction, tag)};
  }
  return {wides_.put(std::move(std::get<mpz_class>(number))), mark_of(Kind::wide, tag)};
}

void VariableTable::release(std::uint32_t entry) {
  const std::uint64_t payload = table_.payload(entry);
  if (kind_of(entry) == Kind::text) {
    texts_.give_back(payload);
  } else if (kind_of(entry) == Kind::wide) {
    wides_.give_back(payload);
  }
}

void VariableTable::assign(const Name& name, Value value, Tag tag) {
  const auto [entry, added] = table_.insert(name, 0, 0);
  if (!added) {
    release(entry);
  }
  std::tie(table_.payload(entry), table_.mark(entry)) = stored(std::move(value), tag);
}

std::optional<Value> VariableTable::value(std::string_view name) const {
  const std::uint32_t entry = table_.find(name);
  if (entry == absent) {
    return std::nullopt;
  }
  return value_of(entry);
}

std::optional<Tag> VariableTable::tag(std::string_view name) const {
  const std::uint32_t entry = table_.find(name);
  if (entry == absent) {
    return std::nullopt;
  }
  return tag_of(entry);
}

bool VariableTable::set_text(std::string_view name, std::string text) {
  const std::uint32_t entry = table_.find(name);
  if (entry == absent) {
    return false;
  }
  if (kind_of(entry) == Kind::text) {
    texts_[table_.payload(entry)] = std::move(text);
    return true;
  }
  // A number needs no giving back.
  std::tie(table_.payload(entry), table_.mark(entry)) = stored(std::move(text), tag_of(entry));
  return true;
}

bool VariableTable::erase(std::string_view name) {
  const std::uint32_t entry = table_.find(name);
  if (entry == absent) {
    return false;
  }
  release(entry);
  return table_.erase(name);
}

void VariableTable::merge_missing(VariableTable&& other) {
  other.table_.for_each([&](std::uint32_t number) {
    // The entry keeps its name's hash: one lookup, no hashing.
    const auto [entry, added] = table_.insert(other.table_.name(number), 0, 0);
    if (added) {
      std::tie(table_.payload(entry), table_.mark(entry)) = stored(other.value_of(number), other.tag_of(number));
    }
  });
  other = VariableTable{};
}

void Variables::merge_missing(Variables&& other) {
  if (!other.table_) {
    return;
  }
  if (!table_) {
    table_ = std::move(other.table_);
    return;
  }
  table_->merge_missing(std::move(*other.table_));
  other.table_.reset();
}

}  // namespace line

#include "variables.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <stdexcept>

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

std::uint32_t VariableTable::hash_of(std::string_view name) {
  const auto hash = static_cast<std::uint64_t>(std::hash<std::string_view>{}(name));
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

VariableTable::Probe VariableTable::find(std::string_view name, std::uint32_t hash) const {
  if (slots_.size() == 0) {
    return {absent, 0};
  }
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t number_mask = static_cast<std::uint32_t>(mask);
  const std::uint32_t check = slot_word(0, hash);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint32_t word = slots_[i];
    if (word == absent) {
      return {absent, i};
    }
    if (word == erased || (word & ~number_mask) != check) {
      continue;
    }
    const std::uint32_t number = word & number_mask;
    const Entry& entry = entries_[number];
    if (entry.hash == hash && entry.name_size == name.size() &&
        (name.empty() || std::memcmp(entry.name, name.data(), name.size()) == 0)) {
      return {number, i};
    }
  }
}

// The entry's number below the hash bits above those that pick the home slot.
std::uint32_t VariableTable::slot_word(std::uint32_t entry, std::uint32_t hash) const {
  if (slot_bits_ >= 32) {
    return entry;
  }
  return entry | ((hash >> slot_bits_) << slot_bits_);
}

void VariableTable::set_kind(std::uint32_t entry, Kind kind, Tag tag) {
  kinds_[entry] = static_cast<std::uint8_t>(static_cast<unsigned>(kind) | static_cast<unsigned>(tag) << 4);
}

Value VariableTable::value_of(std::uint32_t entry) const {
  const std::uint64_t payload = entries_[entry].payload;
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

void VariableTable::store(std::uint32_t entry, Value&& value, Tag tag) {
  Kind kind = Kind::text;
  std::uint64_t payload = 0;
  if (auto* text = std::get_if<std::string>(&value)) {
    payload = texts_.put(std::move(*text));
  } else {
    auto& number = std::get<arithmetic::Number>(value);
    if (const auto* small = std::get_if<std::int64_t>(&number)) {
      kind = Kind::small;
      payload = bits_as<std::uint64_t>(*small);
    } else if (const auto* fraction = std::get_if<double>(&number)) {
      kind = Kind::fraction;
      payload = bits_as<std::uint64_t>(*fraction);
    } else {
      kind = Kind::wide;
      payload = wides_.put(std::move(std::get<mpz_class>(number)));
    }
  }
  entries_[entry].payload = payload;
  set_kind(entry, kind, tag);
}

void VariableTable::release(std::uint32_t entry) {
  const std::uint64_t payload = entries_[entry].payload;
  if (kind_of(entry) == Kind::text) {
    texts_.give_back(payload);
  } else if (kind_of(entry) == Kind::wide) {
    wides_.give_back(payload);
  }
}

VariableTable::Name VariableTable::prefetch(std::string_view name) const {
  const std::uint32_t hash = hash_of(name);
  if (slots_.size() != 0) {
    __builtin_prefetch(&slots_[home_of(hash)]);
  }
  return {name, hash};
}

void VariableTable::assign(const Name& name, Value value, Tag tag) {
  const std::uint32_t hash = name.hash;
  Probe probe = find(name.text, hash);
  if (probe.entry != absent) {
    release(probe.entry);
    store(probe.entry, std::move(value), tag);
    return;
  }
  insert(name, probe.slot, std::move(value), tag);
}

void VariableTable::insert(const Name& name, std::size_t empty_slot, Value&& value, Tag tag) {
  // Keep at most seven in ten slots in use, so that probe runs stay short.
  if ((used_ + 1) * 10 > slots_.size() * 7) {
    grow();
    empty_slot = find(name.text, name.hash).slot;
  }
  add(name.text, name.hash, empty_slot, std::move(value), tag);
}

void VariableTable::add(std::string_view name, std::uint32_t hash, std::size_t empty_slot, Value&& value, Tag tag) {
  // Slot words hold numbers below 2^31 in 32 bits.
  if (entries_.size() >= std::size_t{1} << 31) {
    throw std::length_error("too many names");
  }
  const auto number = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(Entry{name.data(), static_cast<std::uint32_t>(name.size()), hash, 0});
  kinds_.push_back(0);
  store(number, std::move(value), tag);
  slots_[empty_slot] = slot_word(number, hash);
  ++live_;
  ++used_;
}

std::optional<Value> VariableTable::value(std::string_view name) const {
  const Probe probe = find(name, hash_of(name));
  if (probe.entry == absent) {
    return std::nullopt;
  }
  return value_of(probe.entry);
}

std::optional<Tag> VariableTable::tag(std::string_view name) const {
  const Probe probe = find(name, hash_of(name));
  if (probe.entry == absent) {
    return std::nullopt;
  }
  return static_cast<Tag>(kinds_[probe.entry] >> 4);
}

bool VariableTable::set_text(std::string_view name, std::string text) {
  const Probe probe = find(name, hash_of(name));
  if (probe.entry == absent) {
    return false;
  }
  if (kind_of(probe.entry) == Kind::text) {
    texts_[entries_[probe.entry].payload] = std::move(text);
    return true;
  }
  const auto tag = static_cast<Tag>(kinds_[probe.entry] >> 4);
  store(probe.entry, std::move(text), tag);  // a number needs no giving back
  return true;
}

bool VariableTable::erase(std::string_view name) {
  const Probe probe = find(name, hash_of(name));
  if (probe.entry == absent) {
    return false;
  }
  release(probe.entry);
  set_kind(probe.entry, Kind::gone, Tag::str);
  slots_[probe.slot] = erased;
  --live_;
  return true;
}

void VariableTable::merge_missing(VariableTable&& other) {
  for (std::uint32_t number = 0; number < other.entries_.size(); ++number) {
    if (other.kind_of(number) == Kind::gone) {
      continue;
    }
    // The entry keeps its name's hash: one lookup, no hashing.
    const Entry& entry = other.entries_[number];
    const Name name{name_of(entry), entry.hash};
    if (const Probe probe = find(name.text, name.hash); probe.entry == absent) {
      insert(name, probe.slot, other.value_of(number), static_cast<Tag>(other.kinds_[number] >> 4));
    }
  }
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

void VariableTable::place(std::uint32_t entry, std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home_of(hash);
  while (slots_[i] != absent) {
    i = (i + 1) & mask;
  }
  slots_[i] = slot_word(entry, hash);
}

// Erased entries leave the list, the others close up in their order.
void VariableTable::drop_gone() {
  std::size_t kept = 0;
  for (std::size_t number = 0; number < entries_.size(); ++number) {
    if (static_cast<Kind>(kinds_[number] & 0x0F) != Kind::gone) {
      entries_[kept] = entries_[number];
      kinds_[kept] = kinds_[number];
      ++kept;
    }
  }
  entries_.shrink(kept);
  kinds_.shrink(kept);
}

// Spreads the live entries over twice the slots they need, so that growing
// costs constant time per entry. Entry numbers stay below seven tenths of
// the slots, which leaves their top bits to the hash.
void VariableTable::grow() {
  if (live_ != entries_.size()) {
    drop_gone();
  }
  const std::size_t count = std::bit_ceil(std::max<std::size_t>(16, 2 * (live_ + 1)));
  slots_ = big_array::BigArray<std::uint32_t>::zeroed(count);
  std::fill_n(slots_.data(), count, absent);
  slot_bits_ = static_cast<unsigned>(std::countr_zero(count));
  // Slots are written far apart: ask for each a few entries ahead.
  constexpr std::size_t ahead = 16;
  const auto entries = static_cast<std::uint32_t>(entries_.size());
  for (std::uint32_t number = 0; number < entries; ++number) {
    if (number + ahead < entries) {
      __builtin_prefetch(&slots_[home_of(entries_[number + ahead].hash)], 1);
    }
    place(number, entries_[number].hash);
  }
  used_ = live_;
}

}  // namespace line

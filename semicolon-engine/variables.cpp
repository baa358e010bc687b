#include "variables.hpp"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

namespace semicolon {

namespace {

constexpr std::uint8_t live_flag = 1;
constexpr std::uint8_t value_flag = 2;
constexpr unsigned name_shift = 2;   // two bits: where the name lies
constexpr unsigned value_shift = 4;  // two bits: where the value lies
constexpr std::size_t short_text = 4096;  // longer copies get a string of their own

std::uint64_t load(const char* at, std::size_t count) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, count);
  return word;
}

std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * 0xbf58476d1ce4e5b9ULL;
  return hash ^ (hash >> 29);
}

bool inside(std::string_view text, std::string_view whole) {
  const std::less_equal<const char*> not_after;
  return !whole.empty() && not_after(whole.data(), text.data()) &&
         not_after(text.data() + text.size(), whole.data() + whole.size());
}

}  // namespace

Variables::Variables(std::shared_ptr<const source_text::Text> source)
    : source_(std::move(source)), source_view_(source_ ? source_->view() : std::string_view{}) {}

Variables::~Variables() = default;

// Short names, the usual ones, take one or two loads; the last step spreads
// every bit of the name over the 32 bits kept.
std::uint32_t Variables::hash_of(std::string_view name) {
  const char* at = name.data();
  std::size_t count = name.size();
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL * (count + 1);
  for (; count >= 8; at += 8, count -= 8) {
    hash = mix(hash, load(at, 8));
  }
  if (count >= 4) {
    hash = mix(hash, (load(at, 4) << 32) | load(at + count - 4, 4));
  } else if (count > 0) {
    const auto byte = [at](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])); };
    hash = mix(hash, (byte(0) << 16) | (byte(count / 2) << 8) | byte(count - 1));
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ULL;
  hash ^= hash >> 33;
  return static_cast<std::uint32_t>(hash >> 32);
}

std::string_view Variables::text(Slice slice, unsigned place) const {
  switch (place) {
    case in_source:
      return {source_view_.data() + slice.offset, slice.size};
    case in_store:
      return {store_.data() + slice.offset, slice.size};
    default:
      return owned_[slice.offset];
  }
}

std::string_view Variables::name_of(const Record& record) const {
  return text(record.name, (record.flags >> name_shift) & 3U);
}

Entry Variables::entry_of(const Record& record) const {
  if ((record.flags & value_flag) == 0) {
    return std::nullopt;
  }
  return Variable{text(record.value, (record.flags >> value_shift) & 3U), tags_[record.tag]};
}

// The record of that name, live or erased, or none.
Variables::Index Variables::probe(std::string_view name, std::uint32_t check) const {
  if (slots_.size() == 0) {
    return none;
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = check >> shift_;; i = (i + 1) & mask) {
    const Slot slot = slots_[i];
    if (slot.ref == 0) {
      return none;
    }
    if (slot.check == check && name_of(records_[slot.ref - 1]) == name) {
      return slot.ref - 1;
    }
  }
}

Variables::Index Variables::index_of(std::string_view name) const {
  const Index index = probe(name, hash_of(name));
  return index != none && (records_[index].flags & live_flag) != 0 ? index : none;
}

std::optional<Entry> Variables::find(std::string_view name) const {
  const Index index = index_of(name);
  if (index == none) {
    return std::nullopt;
  }
  return entry_of(records_[index]);
}

std::optional<Entry> Variables::at(Index index) const {
  if ((records_[index].flags & live_flag) == 0) {
    return std::nullopt;
  }
  return entry_of(records_[index]);
}

// Where the text will be found: its place in the source, or a copy.
Variables::Slice Variables::keep(std::string_view text, unsigned& place) {
  if (inside(text, source_view_)) {
    const auto offset = static_cast<std::size_t>(text.data() - source_view_.data());
    if (offset <= UINT32_MAX && text.size() <= UINT32_MAX) {
      place = in_source;
      return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(text.size())};
    }
  }
  if (text.size() < short_text && store_.size() + text.size() <= UINT32_MAX) {
    place = in_store;
    const Slice slice{static_cast<std::uint32_t>(store_.size()), static_cast<std::uint32_t>(text.size())};
    store_.append(text);
    return slice;
  }
  if (owned_.size() >= UINT32_MAX) {
    throw std::length_error("too many long variable texts");
  }
  place = in_owned;
  owned_.emplace_back(text);
  return {static_cast<std::uint32_t>(owned_.size() - 1), 0};
}

void Variables::set_entry(Record& record, const Entry& entry) {
  const auto name_bits = static_cast<std::uint8_t>(record.flags & (3U << name_shift));
  if (!entry) {
    record.flags = static_cast<std::uint8_t>(name_bits | live_flag);
    record.value = {};
    record.tag = 0;
    return;
  }
  unsigned place = in_source;
  record.value = keep(entry->value, place);
  record.tag = tag_number(entry->tag);
  record.flags = static_cast<std::uint8_t>(name_bits | live_flag | value_flag | (place << value_shift));
}

std::uint8_t Variables::tag_number(std::string_view tag) {
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i] == tag) {
      return static_cast<std::uint8_t>(i);
    }
  }
  if (tags_.size() > UINT8_MAX) {
    throw std::length_error("too many type tags");
  }
  tags_.push_back(tag);
  return static_cast<std::uint8_t>(tags_.size() - 1);
}

Variables::Index Variables::assign(std::string_view name, std::uint32_t check, const Entry& entry) {
  Index index = probe(name, check);
  if (index != none) {
    if ((records_[index].flags & live_flag) == 0) {
      ++live_;  // an erased name comes back in its old record
    }
    set_entry(records_[index], entry);
    return index;
  }
  if (records_.size() >= none - 1) {
    throw std::length_error("too many variables");
  }
  // At most seven in ten slots in use, so that probe runs stay short.
  if ((records_.size() + 1) * 10 > slots_.size() * 7) {
    grow();
  }
  index = static_cast<Index>(records_.size());
  Record record;
  unsigned place = in_source;
  record.name = keep(name, place);
  record.flags = static_cast<std::uint8_t>(place << name_shift);
  set_entry(record, entry);
  records_.push_back(record);
  this->place(check, index);
  ++live_;
  return index;
}

bool Variables::erase(std::string_view name) {
  const Index index = index_of(name);
  if (index == none) {
    return false;
  }
  Record& record = records_[index];
  record.flags = static_cast<std::uint8_t>(record.flags & (3U << name_shift));  // keeps only the name
  --live_;
  return true;
}

void Variables::set_value(Index index, std::string value) {
  Record& record = records_[index];
  if ((record.flags & value_flag) == 0) {
    return;
  }
  if (((record.flags >> value_shift) & 3U) == in_owned) {
    owned_[record.value.offset] = std::move(value);
    return;
  }
  if (owned_.size() >= UINT32_MAX) {
    throw std::length_error("too many long variable texts");
  }
  owned_.push_back(std::move(value));
  record.value = {static_cast<std::uint32_t>(owned_.size() - 1), 0};
  record.flags = static_cast<std::uint8_t>((record.flags & ~(3U << value_shift)) | (in_owned << value_shift));
}

void Variables::place(std::uint32_t check, Index index) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = check >> shift_;
  while (slots_[i].ref != 0) {
    i = (i + 1) & mask;
  }
  slots_[i] = Slot{check, index + 1};
}

// Twice the slots. Each slot's home comes from the hash bits that it keeps,
// so no name is read or hashed again; and since a home is the top bits of
// those, the slots come out in nearly the order they had, written front to
// back.
void Variables::grow() {
  const std::size_t count = slots_.size() == 0 ? 16 : slots_.size() * 2;
  if (static_cast<std::uint64_t>(count) > (std::uint64_t{1} << 32)) {  // in 64 bits: size_t may have 32
    throw std::length_error("too many variables");
  }
  BigArray<Slot> old = std::exchange(slots_, BigArray<Slot>::zeroed(count));
  shift_ = 32 - static_cast<unsigned>(std::countr_zero(count));
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (old[i].ref != 0) {
      place(old[i].check, old[i].ref - 1);
    }
  }
}

}  // namespace semicolon

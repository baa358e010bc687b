#include "variables.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

namespace semicolon {

namespace {

constexpr unsigned flags_shift = 26;
constexpr std::uint32_t name_size_limit = (std::uint32_t{1} << flags_shift) - 1;
constexpr std::uint32_t live_flag = 1;
constexpr std::uint32_t value_flag = 2;
constexpr unsigned name_place_shift = 2;   // two bits: where the name lies
constexpr unsigned value_place_shift = 4;  // two bits: where the value lies
constexpr unsigned tag_shift = 24;
constexpr std::uint32_t value_size_limit = (std::uint32_t{1} << tag_shift) - 1;
constexpr std::size_t short_text = 4096;  // longer copies get a string of their own

std::uint32_t flags(const auto& record) { return record.name_size_flags >> flags_shift; }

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

std::string_view Variables::text(std::uint32_t offset, std::uint32_t size, unsigned place) const {
  switch (place) {
    case in_source:
      return {source_view_.data() + offset, size};
    case in_store:
      return {store_.data() + offset, size};
    default:
      return owned_[offset];
  }
}

std::string_view Variables::name_of(const Record& record) const {
  return text(record.name_offset, record.name_size_flags & name_size_limit, (flags(record) >> name_place_shift) & 3U);
}

Entry Variables::entry_of(const Record& record) const {
  const std::uint32_t bits = flags(record);
  if ((bits & value_flag) == 0) {
    return std::nullopt;
  }
  return Variable{text(record.value_offset, record.value_size_tag & value_size_limit, (bits >> value_place_shift) & 3U),
                  tags_[record.value_size_tag >> tag_shift]};
}

// The record of that name, live or erased, or none; then `empty` is the
// slot where the name would go.
Variables::Index Variables::probe(std::string_view name, std::uint32_t check, std::size_t* empty) const {
  const std::size_t count = slots_.size();
  if (count == 0) {
    return none;
  }
  const std::size_t mask = count - 1;
  for (std::size_t i = check >> shift_;; i = (i + 1) & mask) {
    const Slot slot = slots_[i];
    if (slot.ref == 0) {
      if (empty != nullptr) {
        *empty = i;
      }
      return none;
    }
    if (slot.check == check && name_of(records_[slot.ref - 1]) == name) {
      return slot.ref - 1;
    }
  }
}

Variables::Index Variables::index_of(std::string_view name) const {
  const Index index = probe(name, hash_of(name));
  return index != none && (flags(records_[index]) & live_flag) != 0 ? index : none;
}

std::optional<Entry> Variables::find(std::string_view name) const {
  const Index index = index_of(name);
  if (index == none) {
    return std::nullopt;
  }
  return entry_of(records_[index]);
}

std::optional<Entry> Variables::at(Index index) const {
  if ((flags(records_[index]) & live_flag) == 0) {
    return std::nullopt;
  }
  return entry_of(records_[index]);
}

// Where the text will be found: its offset in the source, or a copy's; for
// a text in owned_ the size is left 0.
std::uint32_t Variables::keep(std::string_view text, std::size_t size_limit, unsigned& place, std::uint32_t& size) {
  if (text.size() <= size_limit) {
    size = static_cast<std::uint32_t>(text.size());
    if (inside(text, source_view_)) {
      const auto offset = static_cast<std::size_t>(text.data() - source_view_.data());
      if (offset <= UINT32_MAX) {
        place = in_source;
        return static_cast<std::uint32_t>(offset);
      }
    }
    if (text.size() < short_text && store_.size() + text.size() <= UINT32_MAX) {
      place = in_store;
      const auto offset = static_cast<std::uint32_t>(store_.size());
      store_.append(text);
      return offset;
    }
  }
  if (owned_.size() >= UINT32_MAX) {
    throw std::length_error("too many long variable texts");
  }
  place = in_owned;
  size = 0;
  owned_.emplace_back(text);
  return static_cast<std::uint32_t>(owned_.size() - 1);
}

void Variables::set_entry(Record& record, const Entry& entry) {
  const std::uint32_t name_bits = record.name_size_flags & (name_size_limit | (3U << (flags_shift + name_place_shift)));
  std::uint32_t bits = live_flag;
  record.value_offset = 0;
  record.value_size_tag = 0;
  if (entry) {
    unsigned place = in_source;
    std::uint32_t size = 0;
    record.value_offset = keep(entry->value, value_size_limit, place, size);
    record.value_size_tag = size | (tag_number(entry->tag) << tag_shift);
    bits |= value_flag | (place << value_place_shift);
  }
  record.name_size_flags = name_bits | (bits << flags_shift);
}

std::uint32_t Variables::tag_number(std::string_view tag) {
  // The tags of one keyword table are the same views every time.
  if (!tags_.empty() && tags_[last_tag_].data() == tag.data() && tags_[last_tag_].size() == tag.size()) {
    return last_tag_;
  }
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i] == tag) {
      last_tag_ = static_cast<std::uint32_t>(i);
      return last_tag_;
    }
  }
  if (tags_.size() > 0xFF) {
    throw std::length_error("too many type tags");
  }
  tags_.push_back(tag);
  last_tag_ = static_cast<std::uint32_t>(tags_.size() - 1);
  return last_tag_;
}

Variables::Index Variables::assign(std::string_view name, std::uint32_t check, const Entry& entry) {
  // At most seven in ten slots in use, so that probe runs stay short; the
  // table grows before the lookup, so that the lookup finds the new slot.
  if ((records_.size() + 1) * 10 > slots_.size() * 7) {
    grow(slots_.size() == 0 ? 16 : slots_.size() * 2);
  }
  std::size_t empty = 0;
  Index index = probe(name, check, &empty);
  if (index != none) {
    if ((flags(records_[index]) & live_flag) == 0) {
      ++live_;  // an erased name comes back in its old record
    }
    set_entry(records_[index], entry);
    return index;
  }
  if (records_.size() >= none - 1) {
    throw std::length_error("too many variables");
  }
  index = static_cast<Index>(records_.size());
  Record record{};
  unsigned place = in_source;
  std::uint32_t size = 0;
  record.name_offset = keep(name, name_size_limit, place, size);
  record.name_size_flags = size | (place << (flags_shift + name_place_shift));
  set_entry(record, entry);
  records_.push_back(record);
  slots_[empty] = Slot{check, index + 1};
  ++live_;
  return index;
}

bool Variables::erase(std::string_view name) {
  const Index index = index_of(name);
  if (index == none) {
    return false;
  }
  Record& record = records_[index];
  // Only the name stays, so that the name keeps its record.
  record.name_size_flags &= name_size_limit | (3U << (flags_shift + name_place_shift));
  --live_;
  return true;
}

void Variables::set_value(Index index, std::string value) {
  Record& record = records_[index];
  const std::uint32_t bits = flags(record);
  if ((bits & value_flag) == 0) {
    return;
  }
  if (((bits >> value_place_shift) & 3U) == in_owned) {
    owned_[record.value_offset] = std::move(value);
    return;
  }
  if (owned_.size() >= UINT32_MAX) {
    throw std::length_error("too many long variable texts");
  }
  owned_.push_back(std::move(value));
  record.value_offset = static_cast<std::uint32_t>(owned_.size() - 1);
  record.value_size_tag &= ~value_size_limit;
  record.name_size_flags = (record.name_size_flags & ~(3U << (flags_shift + value_place_shift))) |
                           (static_cast<std::uint32_t>(in_owned) << (flags_shift + value_place_shift));
}

void Variables::place(std::uint32_t check, Index index) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = check >> shift_;
  while (slots_[i].ref != 0) {
    i = (i + 1) & mask;
  }
  slots_[i] = Slot{check, index + 1};
}

void Variables::reserve(std::size_t names) {
  constexpr std::uint64_t most = std::uint64_t{1} << 32;
  const std::uint64_t count = std::bit_ceil(std::min<std::uint64_t>(names, most) * 10 / 7 + 1);
  if (count > most || count > SIZE_MAX || count <= slots_.size()) {
    return;
  }
  try {
    grow(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    // Only room asked for ahead: the table grows as it fills instead.
  }
}

// More slots, a power of two of them. Each slot's home comes from the hash
// bits that it keeps, so no name is read or hashed again; and since a home
// is the top bits of those, the slots come out in nearly the order they
// had, written front to back, and each part of the old array can be given
// back once it has been read.
void Variables::grow(std::size_t count) {
  if (static_cast<std::uint64_t>(count) > (std::uint64_t{1} << 32)) {  // in 64 bits: size_t may have 32
    throw std::length_error("too many variables");
  }
  big_array::BigArray<Slot> old = std::exchange(slots_, big_array::BigArray<Slot>::zeroed(count));
  shift_ = 32 - static_cast<unsigned>(std::countr_zero(count));
  constexpr std::size_t part = (std::size_t{2} << 20) / sizeof(Slot);
  for (std::size_t from = 0; from < old.size(); from += part) {
    const std::size_t to = std::min(from + part, old.size());
    for (std::size_t i = from; i < to; ++i) {
      if (old[i].ref != 0) {
        place(old[i].check, old[i].ref - 1);
      }
    }
    old.discard(from, to);
  }
}

}  // namespace semicolon

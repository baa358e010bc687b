#include "model.hpp"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace semicolon {

Variables::Variables(std::shared_ptr<const source_text::Text> source)
    : source_(std::move(source)), text_(source_ ? source_->view() : std::string_view{}) {}

bool Variables::in_source(std::string_view text) const {
  return std::less_equal<>{}(text_.data(), text.data()) &&
         std::less_equal<>{}(text.data() + text.size(), text_.data() + text_.size());
}

// A value that lies in the source, at a place that 32 bits hold, stays
// there; any other is copied.
std::pair<Variables::Place, std::uint8_t> Variables::stored(const Entry& entry) {
  if (!entry) {
    return {Place{0, 0}, no_slot};
  }
  // Tags are told apart by where they lie: the keyword table's rows.
  const auto same = [&entry](std::string_view tag) {
    return tag.data() == entry->tag.data() && tag.size() == entry->tag.size();
  };
  auto tag = static_cast<std::uint8_t>(std::find_if(tags_.begin(), tags_.end(), same) - tags_.begin());
  if (tag == tags_.size()) {
    if (tags_.size() == owned) {
      throw std::length_error("too many type tags");
    }
    tags_.push_back(entry->tag);
  }
  const std::string_view value = entry->value;
  const auto offset = static_cast<std::size_t>(value.data() - text_.data());
  if (in_source(value) && offset <= UINT32_MAX && value.size() <= UINT32_MAX) {
    return {Place{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(value.size())}, tag};
  }
  std::uint32_t place = 0;
  if (free_.empty()) {
    place = static_cast<std::uint32_t>(owned_.size());
    owned_.emplace_back(value);
  } else {
    place = free_.back();
    free_.pop_back();
    owned_[place].assign(value);
  }
  return {Place{place, 0}, static_cast<std::uint8_t>(tag | owned)};
}

void Variables::release(Table::Number number) {
  if ((table_.mark(number) & owned) != 0) {
    const std::uint32_t place = table_.payload(number).at;
    std::string().swap(owned_[place]);  // frees the value's storage now
    free_.push_back(place);
  }
}

Entry Variables::entry_of(Table::Number number) const {
  const std::uint8_t mark = table_.mark(number);
  if (mark == no_slot) {
    return std::nullopt;
  }
  const Place place = table_.payload(number);
  const std::string_view value = (mark & owned) != 0 ? std::string_view(owned_[place.at])
                                                     : text_.substr(place.at, place.size);
  return Variable{value, tags_[mark & (owned - 1)]};
}

std::optional<Entry> Variables::find(std::string_view name) const {
  const Table::Number number = table_.find(name);
  if (number == Table::absent) {
    return std::nullopt;
  }
  return entry_of(number);
}

void Variables::assign(const Name& name, const Entry& entry) {
  // The new value first: it may be a view of the old one.
  const auto [place, mark] = stored(entry);
  Table::Name kept = name;
  // A name that the source does not hold is copied, once.
  if (!in_source(name.text) && table_.find(kept) == Table::absent) {
    kept.text = names_.emplace_back(name.text);
  }
  const auto [number, added] = table_.insert(kept, place, mark);
  if (!added) {
    release(number);
    table_.payload(number) = place;
    table_.mark(number) = mark;
  }
}

bool Variables::set_value(std::string_view name, std::string value) {
  const Table::Number number = table_.find(name);
  if (number == Table::absent || table_.mark(number) == no_slot) {
    return false;
  }
  const std::uint8_t mark = table_.mark(number);
  if ((mark & owned) != 0) {
    owned_[table_.payload(number).at] = std::move(value);
    return true;
  }
  const std::string_view tag = tags_[mark];
  assign(name, Variable{value, tag});
  return true;
}

bool Variables::erase(std::string_view name) {
  const Table::Number number = table_.find(name);
  if (number == Table::absent) {
    return false;
  }
  release(number);
  return table_.erase(name);
}

}  // namespace semicolon

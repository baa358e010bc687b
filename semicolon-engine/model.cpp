#include "model.hpp"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace semicolon {

Variables::Variables(std::shared_ptr<const source_text::Text> source)
    : source_(std::move(source)), text_(source_ ? source_->view() : std::string_view{}) {}

// A view of the name that lives as long as the table.
std::string_view Variables::kept_name(std::string_view name) {
  if (std::less_equal<>{}(text_.data(), name.data()) &&
      std::less_equal<>{}(name.data() + name.size(), text_.data() + text_.size())) {
    return name;
  }
  return names_.emplace_back(name);
}

// A value that lies in the source, at a place that 32 bits hold, stays
// there; any other is copied.
std::pair<Variables::Place, std::uint8_t> Variables::stored(const Entry& entry) {
  if (!entry) {
    return {Place{0, 0}, no_slot};
  }
  auto tag = static_cast<std::uint8_t>(std::find(tags_.begin(), tags_.end(), entry->tag) - tags_.begin());
  if (tag == tags_.size()) {
    if (tags_.size() == owned) {
      throw std::length_error("too many type tags");
    }
    tags_.push_back(entry->tag);
  }
  const std::string_view value = entry->value;
  const auto offset = static_cast<std::size_t>(value.data() - text_.data());
  if (std::less_equal<>{}(text_.data(), value.data()) &&
      std::less_equal<>{}(value.data() + value.size(), text_.data() + text_.size()) && offset <= UINT32_MAX &&
      value.size() <= UINT32_MAX) {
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

void Variables::assign(std::string_view name, const Entry& entry) {
  const Table::Name hashed = table_.prefetch(name);
  const Table::Number number = table_.find(hashed);
  // The new value first: it may be a view of the old one.
  const auto [place, mark] = stored(entry);
  if (number == Table::absent) {
    table_.add(Table::Name{kept_name(name), hashed.hash}, place, mark);
    return;
  }
  release(number);
  table_.payload(number) = place;
  table_.mark(number) = mark;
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

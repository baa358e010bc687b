#include "model.hpp"

#include <utility>

namespace line {

void Variables::assign(std::string_view name, Value value, Tag tag) {
  entries_.insert_or_assign(std::string(name), Entry{std::move(value), tag});
}

std::optional<Value> Variables::value(std::string_view name) const {
  const auto found = entries_.find(name);
  if (found == entries_.end()) {
    return std::nullopt;
  }
  return found->second.value;
}

std::optional<Tag> Variables::tag(std::string_view name) const {
  const auto found = entries_.find(name);
  if (found == entries_.end()) {
    return std::nullopt;
  }
  return found->second.tag;
}

bool Variables::set_text(std::string_view name, std::string text) {
  const auto found = entries_.find(name);
  if (found == entries_.end()) {
    return false;
  }
  found->second.value = std::move(text);
  return true;
}

void Variables::merge_missing(Variables&& other) {
  if (entries_.empty()) {
    entries_ = std::move(other.entries_);
  } else {
    for (auto& [name, entry] : other.entries_) {
      entries_.try_emplace(name, std::move(entry));
    }
  }
  other.entries_.clear();
}

}  // namespace line

#include "findings.hpp"

#include <algorithm>
#include <functional>

#include <boost/container_hash/hash.hpp>

#include "console.hpp"

namespace check {

std::size_t Collector::Hash::operator()(std::size_t index) const {
  const Finding& finding = (*list)[index];
  std::size_t hash = std::hash<std::string_view>{}(finding.message);
  boost::hash_combine(hash, finding.file);
  boost::hash_combine(hash, finding.line);
  boost::hash_combine(hash, finding.column);
  return hash;
}

std::size_t Collector::file_index(std::string_view file) {
  if (const auto known = file_indices_.find(file); known != file_indices_.end()) {
    return known->second;
  }
  found_.files.emplace_back(file);
  return file_indices_.emplace(found_.files.back(), found_.files.size() - 1).first->second;
}

void Collector::report(const Position& where, std::string_view subject, std::string_view reason) {
  std::string message;
  message.reserve(subject.size() + 2 + reason.size());
  message.append(subject).append(": ").append(reason);
  found_.list.push_back(Finding{file_index(where.file.empty() ? fallback_file_ : where.file),
                                std::max<std::size_t>(where.line, 1), std::max<std::size_t>(where.column, 1),
                                std::move(message)});
  if (!seen_.insert(found_.list.size() - 1).second) {
    found_.list.pop_back();
  }
}

// A search: each check asks once, at the place where its lexing stopped.
bool Collector::has_line(std::string_view file, std::size_t line) const {
  return std::any_of(found_.list.begin(), found_.list.end(), [&](const Finding& finding) {
    return finding.line == line && found_.files[finding.file] == file;
  });
}

Findings Collector::take() {
  seen_.clear();
  file_indices_.clear();
  return std::move(found_);
}

std::string format(const Findings& findings, const Finding& finding) {
  return findings.files[finding.file] + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) +
         ": warning: " + finding.message;
}

int print(const Findings& findings) {
  for (const Finding& finding : findings.list) {
    console::print(format(findings, finding));
  }
  return findings.list.empty() ? 0 : 1;
}

}  // namespace check

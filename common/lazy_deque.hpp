// A deque that allocates nothing until it holds something. Most of the
// line dialect's lists stay empty (the front of a file that includes
// nothing, the origins of a run without -W, the tables of a file or of a
// function body without variables), while a standard deque allocates a
// map and a block as soon as it exists, and again for the one left behind
// by every move.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <utility>

template <class T>
class LazyDeque {
 public:
  using const_iterator = typename std::deque<T>::const_iterator;

  LazyDeque() = default;
  LazyDeque(const LazyDeque& other)
      : items_(other.empty() ? nullptr : std::make_unique<std::deque<T>>(*other.items_)) {}
  LazyDeque& operator=(const LazyDeque& other) {
    if (this != &other) {
      *this = LazyDeque(other);
    }
    return *this;
  }
  LazyDeque(LazyDeque&&) noexcept = default;
  LazyDeque& operator=(LazyDeque&&) noexcept = default;
  ~LazyDeque() = default;

  std::size_t size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return size() == 0; }
  T& operator[](std::size_t i) { return (*items_)[i]; }
  const T& operator[](std::size_t i) const { return (*items_)[i]; }
  const_iterator begin() const { return items_ ? items_->cbegin() : none().cbegin(); }
  const_iterator end() const { return items_ ? items_->cend() : none().cend(); }

  void push_back(T item) { made().push_back(std::move(item)); }
  // Puts [first, last) in front of the items there are.
  template <class Iterator>
  void prepend(Iterator first, Iterator last) {
    if (first != last) {
      made().insert(made().begin(), first, last);
    }
  }
  template <class Predicate>
  void erase_if(Predicate drop) {
    if (items_) {
      std::erase_if(*items_, drop);
    }
  }
  void shrink_to_fit() {
    if (items_) {
      items_->shrink_to_fit();
    }
  }

 private:
  std::deque<T>& made() {
    if (!items_) {
      items_ = std::make_unique<std::deque<T>>();
    }
    return *items_;
  }
  static const std::deque<T>& none() {
    static const std::deque<T> empty;
    return empty;
  }

  std::unique_ptr<std::deque<T>> items_;
};

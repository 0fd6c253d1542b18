#pragma once
// OwnedListC: a list that owns its items (each in a std::unique_ptr with the list's
// deleter) and answers them as plain pointers: indexing, iteration and view() give T*, so
// readers of the list never see the owners. The view is kept in step with the owners.
//
// Ownership: owns every item; clear() and the destructor delete them in list order.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class T, class Deleter = std::default_delete<T>>
class OwnedListC {
public:
  using Owner = std::unique_ptr<T, Deleter>;
  using const_iterator = typename std::vector<T*>::const_iterator;

  OwnedListC() = default;
  OwnedListC(const OwnedListC&) = delete;
  OwnedListC& operator=(const OwnedListC&) = delete;
  ~OwnedListC() { clear(); }

  // Appends the item; the list owns it from then on (null is kept as an empty slot).
  void push_back(Owner item)
  {
    m_owners.push_back(std::move(item));
    m_view.push_back(m_owners.back().get());
  }
  // Takes ownership of a plain pointer.
  void push_back(T* item) { push_back(Owner(item)); }
  // An item of a derived class, from its own owner.
  template <class U, class = std::enable_if_t<!std::is_same<std::unique_ptr<U>, Owner>::value &&
                                              std::is_convertible<U*, T*>::value>>
  void push_back(std::unique_ptr<U> item)
  {
    push_back(Owner(item.release()));
  }

  size_t size() const { return m_view.size(); }
  bool empty() const { return m_view.empty(); }
  T* operator[](size_t index) const { return m_view[index]; }
  T* back() const { return m_view.back(); }
  // Throws std::out_of_range like std::vector::at.
  T* at(size_t index) const { return m_view.at(index); }
  const_iterator begin() const { return m_view.begin(); }
  const_iterator end() const { return m_view.end(); }
  // The items in order, as plain pointers (valid until the list changes).
  const std::vector<T*>& view() const { return m_view; }

  void swap(OwnedListC& other)
  {
    m_owners.swap(other.m_owners);
    m_view.swap(other.m_view);
  }
  // Deletes every item, first to last.
  void clear()
  {
    m_view.clear();
    for (Owner& owner : m_owners)
      owner.reset();
    m_owners.clear();
  }

private:
  std::vector<Owner> m_owners;
  std::vector<T*> m_view;
};

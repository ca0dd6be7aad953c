/*
 * Keeps the native objects the page refers to by number. add stores a shared pointer under the
 * next id, counting up from 1; get looks it up and casts it; close drops the table's reference.
 * All of them take the one mutex.
 */
#include "bridge/resources.h"

namespace veyra::bridge {

std::uint32_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  const std::uint32_t rid = next_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

bool ResourceTable::close(std::uint32_t rid) {
  // Declared before the lock, so it is destroyed after the lock is released: a resource's
  // destructor never runs while the table is locked.
  std::shared_ptr<Resource> released;  // destroyed outside the lock
  std::lock_guard lock(mutex_);
  const auto it = resources_.find(rid);
  if (it == resources_.end()) return false;
  released = std::move(it->second);
  resources_.erase(it);
  return true;
}

std::optional<std::uint32_t> ridArgument(const Json& args) {
  const auto rid = args.find("rid");
  if (rid == args.end() || !rid->is_number_unsigned()) return std::nullopt;
  return rid->get<std::uint32_t>();
}

std::shared_ptr<Resource> ResourceTable::lookup(std::uint32_t rid) const {
  std::lock_guard lock(mutex_);
  const auto it = resources_.find(rid);
  return it == resources_.end() ? nullptr : it->second;
}

}  // namespace veyra::bridge

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "common/json.h"

namespace veyra::bridge {

// A native object the page holds by its resource id.
class Resource {
 public:
  virtual ~Resource() = default;
};

// Resource ids handed to the page. A handle that is never closed lives until
// the process ends.
class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<Resource> resource);

  template <class T>
  std::shared_ptr<T> get(std::uint32_t rid) const {
    return std::dynamic_pointer_cast<T>(lookup(rid));
  }

  // False when the id was not open.
  bool close(std::uint32_t rid);

 private:
  std::shared_ptr<Resource> lookup(std::uint32_t rid) const;

  mutable std::mutex mutex_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, std::shared_ptr<Resource>> resources_;
};

// The resource id a command names in its "rid" argument.
std::optional<std::uint32_t> ridArgument(const Json& args);

}  // namespace veyra::bridge

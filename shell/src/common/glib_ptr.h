#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace veyra {

// Owning handles for GLib and GObject values: every handle the shell keeps is
// released by its owner's destructor.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already holds ("transfer full").
template <class T>
GObjectPtr<T> adoptRef(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference ("transfer none" values the shell wants to keep).
template <class T>
GObjectPtr<T> retainRef(T* object) {
  if (object != nullptr) g_object_ref(object);
  return GObjectPtr<T>(object);
}

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
  void operator()(GError* e) const {
    if (e != nullptr) g_error_free(e);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// GLib values with a free function of their own.
template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* value) const {
    if (value != nullptr) Free(value);
  }
};
using GBytesPtr = std::unique_ptr<GBytes, FreeWith<g_bytes_unref>>;
using GVariantPtr = std::unique_ptr<GVariant, FreeWith<g_variant_unref>>;

inline std::string errorText(const GError* error, const char* fallback) {
  return error != nullptr && error->message != nullptr ? std::string(error->message) : std::string(fallback);
}

}  // namespace veyra

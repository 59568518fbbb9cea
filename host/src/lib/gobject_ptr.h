// Owning pointers for GLib objects and the toolkit's other reference-counted
// types, so every reference the host takes is dropped on every path out of a
// scope. One deleter per type, here.
#pragma once

#include <glib-object.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace kettlebay {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Holds one strong reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller owns. A floating reference (a fresh
// GInitiallyUnowned) is sunk first, so the pointer owns a real one.
template <typename T>
GObjectPtr<T> adopt(T* object) {
  if (object && g_object_is_floating(object)) g_object_ref_sink(object);
  return GObjectPtr<T>(object);
}

// Takes a new reference to an object owned elsewhere.
template <typename T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};

// Holds memory allocated by GLib (g_strdup and the like).
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

// Frees a `T` with its own function.
template <typename T, void (*Free)(T*)>
struct FreeWith {
  void operator()(T* value) const { Free(value); }
};

template <typename T, void (*Free)(T*)>
using OwnedPtr = std::unique_ptr<T, FreeWith<T, Free>>;

using GBytesPtr = OwnedPtr<GBytes, g_bytes_unref>;
using GErrorPtr = OwnedPtr<GError, g_error_free>;
using SoupHeadersPtr = OwnedPtr<SoupMessageHeaders, soup_message_headers_unref>;
using UserScriptPtr = OwnedPtr<WebKitUserScript, webkit_user_script_unref>;
using ProxySettingsPtr = OwnedPtr<WebKitNetworkProxySettings, webkit_network_proxy_settings_free>;

// A source attached to a main context: dropping it takes it off the context
// too, so its callback never runs after its owner is gone.
inline void detach_source(GSource* source) {
  g_source_destroy(source);
  g_source_unref(source);
}
using AttachedSourcePtr = OwnedPtr<GSource, detach_source>;

// Connects `callback` to `instance`'s `signal` with `data` as its last
// argument, owned by the handler: deleted when the handler is disconnected
// or its instance goes.
template <typename T>
gulong connect_owning(gpointer instance, const char* signal, GCallback callback,
                      std::unique_ptr<T> data, GConnectFlags flags = G_CONNECT_DEFAULT) {
  return g_signal_connect_data(
      instance, signal, callback, data.release(),
      [](gpointer held, GClosure*) { delete static_cast<T*>(held); }, flags);
}

}  // namespace kettlebay

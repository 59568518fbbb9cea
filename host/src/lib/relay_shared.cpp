#include "relay_shared.h"

namespace kettlebay {

TiedCancellable::TiedCancellable(GCancellable* closing) : closing_(retain(closing)) {
  // Run at once, and tied to nothing, when the relay is closing already.
  tie_ = g_cancellable_connect(closing, G_CALLBACK(+[](GCancellable*, gpointer own) {
                                 g_cancellable_cancel(static_cast<GCancellable*>(own));
                               }),
                               own_.get(), nullptr);
}

TiedCancellable::~TiedCancellable() {
  if (tie_) g_cancellable_disconnect(closing_.get(), tie_);
}

}  // namespace kettlebay

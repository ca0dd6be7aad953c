#pragma once

namespace veyra {

// Prepares libsodium once per process; safe to call from any thread.
// Returns false when the library could not start (no entropy source).
bool initCrypto();

}  // namespace veyra

/*
 * Runs sodium_init once, on the first call, and caches whether it succeeded.
 */
#include "common/crypto_init.h"

#include <sodium.h>

namespace veyra {

bool initCrypto() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace veyra

#pragma once

namespace warmex {

/// Hands memory that the program has freed back to the system. The C library keeps freed blocks
/// for later use; after a large receive buffer and its view are gone, many megabytes would stay
/// with the process, scattered between small blocks still in use.
void gibFreienSpeicherZurueck();

}  // namespace warmex

#pragma once

namespace warmex {

/// Hands memory that the program has freed back to the system. The C library keeps freed blocks
/// for later use; after a large receive buffer and its view are gone, many megabytes would stay
/// with the process, scattered between small blocks still in use.
void gibFreienSpeicherZurueck();

/// Keeps every large block in memory of its own, mapped and given back whole; called once at
/// start. The C library would otherwise learn from each large block freed to serve later ones
/// up to that size from its heap, where a growing receive buffer is copied at every step rather
/// than extended in place: after one large buffer has come and gone, the next one's peak was
/// half as large again.
void halteGrosseBloeckeEinzeln();

}  // namespace warmex

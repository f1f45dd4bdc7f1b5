#pragma once

#include <QObject>
#include <memory>

namespace warmex {

struct Umgebung;
class Schnittstelle;

/// The line for the device of COM1 (`umgebung.portGeraete[1]`): a network line for a
/// `tcp://HOST:PORT`, else the serial device of that name, shared with the other Warmex programs
/// on this machine. It only delivers what it receives (Schnittstelle::empfangen); whoever builds
/// it hands that to the receive logger.
[[nodiscard]] std::unique_ptr<Schnittstelle> erzeugeLeitung(Umgebung& umgebung, QObject* parent = nullptr);

}  // namespace warmex

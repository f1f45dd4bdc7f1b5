#pragma once

#include <QObject>
#include <memory>

namespace warmex {

struct Zustand;
struct Umgebung;
class EmpfangsPuffer;
class Schnittstelle;

/// The line for the device of COM1 (`umgebung.portGeraete[1]`): a network line for a
/// `tcp://HOST:PORT`, else the serial device of that name, shared with the other Warmex programs
/// on this machine.
[[nodiscard]] std::unique_ptr<Schnittstelle> erzeugeLeitung(Zustand& zustand, Umgebung& umgebung,
                                                            EmpfangsPuffer& puffer, QObject* parent = nullptr);

}  // namespace warmex

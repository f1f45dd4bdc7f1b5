#pragma once

namespace warmex {

struct Zustand;
struct Umgebung;
class EmpfangsPuffer;
class Schnittstelle;

/// What every window works on: the shared state, the environment, the receive buffer and the
/// serial line. Owned by the Programm; windows hold a reference.
struct Kontext {
    Zustand& zustand;
    Umgebung& umgebung;
    EmpfangsPuffer& puffer;
    Schnittstelle& com;
};

}  // namespace warmex

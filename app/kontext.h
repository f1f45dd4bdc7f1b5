#pragma once

#include <QStringView>

namespace warmex {

struct Zustand;
struct Umgebung;
class EmpfangsPuffer;
class fSSCom;

/// What every window works on: the shared state, the environment, the receive buffer and the
/// serial line. Owned by the Programm; windows hold a reference.
struct Kontext {
    Zustand& zustand;
    Umgebung& umgebung;
    EmpfangsPuffer& puffer;
    fSSCom& com;
};

/// Issues one request: on the serial line when SimModus is 0, to the simulated controller when it
/// is 1, nowhere otherwise.
void SendeAnfrage(Kontext& k, QStringView zeichen);

}  // namespace warmex

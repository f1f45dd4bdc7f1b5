#include "link/fsscom.h"

#include "app/empfangspuffer.h"
#include "app/umgebung.h"
#include "app/zustand.h"

namespace warmex {

fSSCom::fSSCom(Zustand& zustand, Umgebung& umgebung, EmpfangsPuffer& puffer, QObject* parent)
    : QObject(parent), m_zustand(zustand), m_umgebung(umgebung), m_puffer(puffer), m_port(this)
{
}

fSSCom::~fSSCom() = default;

std::int16_t fSSCom::ComPortAuf()
{
    // The serial line follows in its own step; until then nothing is opened.
    return 0;
}

void fSSCom::ComPortZu() {}

void fSSCom::ComSende(QStringView) {}

bool fSSCom::istOffen() const { return m_port.isOpen(); }

QString fSSCom::geraet() const { return m_umgebung.portGeraete[1]; }

}  // namespace warmex

#include "link/leitungsherkunft.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif
#endif

namespace warmex {

#ifdef Q_OS_UNIX

namespace {

/// The symbolic links from `pfad` to whatever is not a link (a loop ends after 40, as the
/// kernel's own lookup does).
std::vector<LeitungsHerkunft::Verweis> verweisKette(const QString& pfad)
{
    std::vector<LeitungsHerkunft::Verweis> kette;
    QByteArray p = QFile::encodeName(pfad);
    for (int n = 0; n < 40; ++n) {
        struct stat st {};
        if (::lstat(p.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char ziel[PATH_MAX];
        const ssize_t laenge = ::readlink(p.constData(), ziel, sizeof ziel);
        if (laenge < 0)
            break;
        LeitungsHerkunft::Verweis v;
        v.geraet = st.st_dev;
        v.inode = st.st_ino;
        v.aenderungSek = st.st_ctim.tv_sec;
        v.aenderungNsek = st.st_ctim.tv_nsec;
        v.ziel = QByteArray(ziel, laenge);
        kette.push_back(v);
        if (v.ziel.startsWith('/')) {
            p = v.ziel;
        } else {
            const qsizetype schnitt = p.lastIndexOf('/');
            p = (schnitt < 0 ? QByteArray() : p.left(schnitt + 1)) + v.ziel;
        }
    }
    return kette;
}

bool istPseudoTerminal(const struct stat& st, const QByteArray& pfad)
{
    if (!S_ISCHR(st.st_mode))
        return false;
#ifdef Q_OS_LINUX
    // The slave sides of Unix 98 pseudo terminals: majors 136 to 143, wherever their node sits.
    if (major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143)
        return true;
#endif
    return pfad.startsWith("/dev/pts/");
}

}  // namespace

LeitungsHerkunft::~LeitungsHerkunft() { gibFrei(); }

void LeitungsHerkunft::geoeffnet(const QString& pfad, PortHandle handle)
{
    vergiss();
    m_kette = verweisKette(pfad);
    struct stat offen {};
    if (::fstat(handle, &offen) != 0)
        return;
    // The device's own path, if it still is the one just opened; else no path at all, and the
    // lost line is never taken for the same terminal.
    if (char* echt = ::realpath(QFile::encodeName(pfad).constData(), nullptr)) {
        struct stat dort {};
        if (::stat(echt, &dort) == 0 && dort.st_dev == offen.st_dev && dort.st_ino == offen.st_ino
            && dort.st_rdev == offen.st_rdev)
            m_endpfad = echt;
        std::free(echt);
    }
    m_pseudoTerminal = istPseudoTerminal(offen, m_endpfad);
    if (!m_pseudoTerminal)
        m_kette.clear();  // a real device is opened by its path, wherever that leads
}

void LeitungsHerkunft::verloren(PortHandle handle)
{
    gibFrei();
    if (!m_pseudoTerminal || m_endpfad.isEmpty())
        return;
    // While we hold this descriptor the kernel gives the terminal's number to nobody else.
    m_gehalten = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    struct stat st {};
    if (m_gehalten >= 0 && ::fstat(m_gehalten, &st) == 0)
        m_gehaltenGeraet = st.st_rdev;
    else
        gibFrei();
}

void LeitungsHerkunft::vergiss()
{
    gibFrei();
    m_kette.clear();
    m_endpfad.clear();
    m_pseudoTerminal = false;
}

void LeitungsHerkunft::gibFrei()
{
    if (m_gehalten >= 0)
        ::close(m_gehalten);
    m_gehalten = -1;
    m_gehaltenGeraet = 0;
}

bool LeitungsHerkunft::gehaltenesLebt() const
{
    // The node of a pseudo terminal goes away when its controller side closes.
    struct stat st {};
    return m_gehalten >= 0 && ::stat(m_endpfad.constData(), &st) == 0 && S_ISCHR(st.st_mode)
           && st.st_rdev == m_gehaltenGeraet;
}

LeitungsHerkunft::Wiederoeffnen LeitungsHerkunft::pruefe(const QString& pfad)
{
    if (!m_pseudoTerminal)
        return Wiederoeffnen::Ja;
    if (!gehaltenesLebt())
        gibFrei();
    struct stat jetzt {};
    const bool da = ::stat(QFile::encodeName(pfad).constData(), &jetzt) == 0;
    if (m_gehalten >= 0 && da && S_ISCHR(jetzt.st_mode) && jetzt.st_rdev == m_gehaltenGeraet)
        return Wiederoeffnen::Ja;  // the same terminal, hung up only
    if (verweisKette(pfad) != m_kette)
        return da ? Wiederoeffnen::Ja : Wiederoeffnen::Warten;  // pointed anew
    if (m_kette.empty() && m_gehalten < 0)
        return Wiederoeffnen::Nie;
    return Wiederoeffnen::Warten;
}

#else

LeitungsHerkunft::~LeitungsHerkunft() = default;
void LeitungsHerkunft::geoeffnet(const QString&, PortHandle) {}
void LeitungsHerkunft::verloren(PortHandle) {}
void LeitungsHerkunft::vergiss() {}
void LeitungsHerkunft::gibFrei() {}
bool LeitungsHerkunft::gehaltenesLebt() const { return false; }
LeitungsHerkunft::Wiederoeffnen LeitungsHerkunft::pruefe(const QString&) { return Wiederoeffnen::Ja; }

#endif

}  // namespace warmex

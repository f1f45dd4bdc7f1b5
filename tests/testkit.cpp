#include "tests/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace warmex::test {

TestProgramm::TestProgramm(bool ordnerAnlegen, const QString& com1)
{
    if (ordnerAnlegen) {
        QDir(wurzel.path()).mkpath(QStringLiteral("Archiv"));
        QDir(wurzel.path()).mkpath(QStringLiteral("Jahr"));
    }
    Umgebung u;
    u.uhr = &uhr;
    u.datenWurzel = wurzel.path();
    if (com1.isEmpty())
        leitung = std::make_unique<PseudoTerminal>();
    u.setzePortGeraete(com1.isEmpty() ? leitung->slave() : com1);
    u.zeitgeberLaufen = false;
    u.fehlerAnzeige = [this](const QString& text, const QString&) { letzterFehler = text; };
    u.beenden = [this](int status) { exitStatus = status; };
    programm = std::make_unique<Programm>(std::move(u));
}

QByteArray leseBytes(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void schreibeBytes(const QString& pfad, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QString speichereBild(QWidget* w, const QString& name)
{
    const QString ordner = QDir(qEnvironmentVariable("WARMEX_BUILD", QDir::tempPath())).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(ordner);
    const QString pfad = QDir(ordner).filePath(name + QStringLiteral(".png"));
    w->grab().save(pfad);
    return pfad;
}

}  // namespace warmex::test

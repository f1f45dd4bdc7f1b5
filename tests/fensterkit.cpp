// The parts of the test kit that need widgets.
#include <QDir>
#include <QWidget>

#include "tests/testkit.h"

namespace warmex::test {

QString speichereBild(QWidget* w, const QString& name)
{
    const QString ordner
        = QDir(qEnvironmentVariable("WARMEX_BUILD", QDir::tempPath())).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(ordner);
    const QString pfad = QDir(ordner).filePath(name + QStringLiteral(".png"));
    w->grab().save(pfad);
    return pfad;
}

}  // namespace warmex::test

#include "common/ansi.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace warmex {

QByteArray zuAnsi(QStringView text)
{
    QStringEncoder enc("windows-1252", QStringConverter::Flag::Stateless);
    QByteArray out = enc.encode(text);
    return out;
}

QString vonAnsi(QByteArrayView bytes)
{
    QStringDecoder dec("windows-1252", QStringConverter::Flag::Stateless);
    QString out = dec.decode(bytes);
    return out;
}

bool leseAnsiDatei(const QString& pfad, QString& text)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    text = vonAnsi(bytes);
    return true;
}

bool ersetzeDatei(const QString& pfad, const QByteArray& bytes)
{
    QSaveFile f(pfad);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

}  // namespace warmex

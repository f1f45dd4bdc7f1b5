#include "app/widgets/fernsteuerung.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSocketNotifier>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "kern/anfrage.h"
#include "kern/kontext.h"
#include "kern/schnittstelle.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"

namespace warmex {

Fernsteuerung::Fernsteuerung(Kontext& kontext, QWidget& fenster, QObject* parent)
    : QObject(parent), m_kontext(kontext), m_fenster(fenster)
{
#ifdef Q_OS_UNIX
    m_notiz = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(m_notiz.get(), &QSocketNotifier::activated, this, &Fernsteuerung::lies);
#endif
}

Fernsteuerung::~Fernsteuerung() = default;

void Fernsteuerung::lies()
{
#ifdef Q_OS_UNIX
    char puffer[512];
    const ssize_t n = ::read(STDIN_FILENO, puffer, sizeof puffer);
    if (n <= 0) {
        m_notiz->setEnabled(false);  // end of input: the window goes on by itself
        return;
    }
    m_rest.append(puffer, n);
    // No command is that long: such a line is dropped whole, up to its line end, so that no
    // part of it is taken for a command.
    constexpr qsizetype laengste = 4096;
    const auto verwirf = [this] {
        if (!m_verwerfen)
            m_kontext.umgebung.logbuch.schreibe(
                QStringLiteral("--control line longer than %1 bytes dropped").arg(laengste));
    };
    qsizetype nl;
    while ((nl = m_rest.indexOf('\n')) >= 0) {
        const QByteArray zeile = m_rest.left(nl);
        m_rest.remove(0, nl + 1);
        if (m_verwerfen || zeile.size() > laengste) {
            verwirf();
            m_verwerfen = false;
            continue;
        }
        befehl(zeile);
    }
    if (m_rest.size() > laengste) {
        verwirf();
        m_verwerfen = true;
        m_rest.clear();
    }
#endif
}

void Fernsteuerung::befehl(QByteArrayView zeile)
{
    zeile = zeile.trimmed();
    if (zeile == "P" || zeile == "V" || zeile == "A") {
        SendeAnfrage(m_kontext, QString::fromLatin1(zeile));
    } else if (zeile == "status") {
        const QByteArray s = status() + '\n';
        std::fwrite(s.constData(), 1, static_cast<size_t>(s.size()), stdout);
        std::fflush(stdout);
    }
}

QByteArray Fernsteuerung::status() const
{
    QJsonObject o;
    for (const QWidget* w : m_fenster.findChildren<QWidget*>()) {
        // The windows the main window opens (the hidden receive buffer window from start-up on)
        // are its children too, with controls of the same names.
        if (w->objectName().isEmpty() || w->window() != &m_fenster)
            continue;
        if (const auto* e = qobject_cast<const QLineEdit*>(w))
            o.insert(w->objectName(), e->text());
        else if (const auto* l = qobject_cast<const QLabel*>(w))
            o.insert(w->objectName(), l->text());
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            o.insert(w->objectName(), b->text());
    }
    // Where the line comes from, as the "Kopplung" button's tip says it.
    o.insert(QStringLiteral("Leitung"), m_kontext.zustand.SimModus != 0 ? QString() : m_kontext.com.herkunft());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace warmex

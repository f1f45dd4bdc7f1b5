#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace warmex {

/// What the serial line was opened as, so that a lost line is opened again only where that
/// cannot reach another program's terminal.
///
/// A real serial device comes back under its name and is opened by that name, as ever. A pseudo
/// terminal does not: once its controller side closes, its number /dev/pts/N goes to the next
/// program that asks for a terminal. So a lost pseudo terminal is opened again only
/// - while it is provably the same terminal: the line was hung up but its controller side is
///   still there. Our own descriptor of it is kept open meanwhile, which keeps the number from
///   being given away, so a node with that device number is that terminal;
/// - or through a symbolic link that has been pointed anew since it was opened (an emulator
///   re-creates its link with symlink + rename): the link, or a link behind it, is another inode,
///   was made anew (its change time) or names another target.
/// A pseudo terminal opened by its number, not through a link, cannot come back once it is gone.
///
/// On Windows there are no pseudo terminals: every lost line is opened again by its name.
class LeitungsHerkunft {
public:
    /// The port's descriptor: a file descriptor on Unix, a HANDLE on Windows.
    using PortHandle = decltype(std::declval<QSerialPort&>().handle());

    enum class Wiederoeffnen {
        Ja,  ///< open the path now
        Warten,  ///< not now, ask again at the next attempt
        Nie,  ///< the line cannot come back under this path
    };

    LeitungsHerkunft() = default;
    ~LeitungsHerkunft();
    LeitungsHerkunft(const LeitungsHerkunft&) = delete;
    LeitungsHerkunft& operator=(const LeitungsHerkunft&) = delete;

    /// Right after `pfad` was opened as `handle`: notes its links and what it leads to.
    void geoeffnet(const QString& pfad, PortHandle handle);
    /// The line opened as `handle` is lost; called before the port closes it.
    void verloren(PortHandle handle);
    /// The line is closed on purpose: nothing of it is kept.
    void vergiss();

    /// Whether the lost line may be opened again through `pfad` now.
    [[nodiscard]] Wiederoeffnen pruefe(const QString& pfad);

    /// The line was (is) a pseudo terminal.
    [[nodiscard]] bool pseudoTerminal() const { return m_pseudoTerminal; }
    /// The line was a pseudo terminal reached through a symbolic link.
    [[nodiscard]] bool ueberVerweis() const { return !m_kette.empty(); }

    /// One symbolic link on the way from the path to the device, as lstat and readlink see it.
    struct Verweis {
        std::uint64_t geraet = 0;
        std::uint64_t inode = 0;
        std::int64_t aenderungSek = 0;
        std::int64_t aenderungNsek = 0;
        QByteArray ziel;
        bool operator==(const Verweis&) const = default;
    };

private:
    void gibFrei();
    [[nodiscard]] bool gehaltenesLebt() const;

    std::vector<Verweis> m_kette;
    QByteArray m_endpfad;  ///< the device's own path, as it was opened
    bool m_pseudoTerminal = false;
    int m_gehalten = -1;  ///< our descriptor of the lost terminal, while it may come back
    std::uint64_t m_gehaltenGeraet = 0;  ///< its device number
};

}  // namespace warmex

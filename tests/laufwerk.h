#pragma once
// A small real file system for the disk fault tests, mounted by the test itself (as root).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace warmex::test {

enum class Dateisystem { Tmpfs, Ext4 };

/// A small file system mounted on a temporary folder, unmounted at the end: a 64 KiB tmpfs, or
/// a 4 MiB ext4 image on a loop device.
class KleinesLaufwerk {
public:
    explicit KleinesLaufwerk(Dateisystem art)
    {
        if (geteuid() != 0) {
            m_fehlt = "needs root to mount a small file system";
            return;
        }
        const QByteArray ziel = QFile::encodeName(m_dir.path());
        if (art == Dateisystem::Tmpfs) {
            if (::mount("tmpfs", ziel.constData(), "tmpfs", 0, "size=64k") != 0)
                m_fehlt = "cannot mount a tmpfs";
            return;
        }
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"), {"/usr/sbin", "/sbin"});
        if (mkfs.isEmpty()) {
            m_fehlt = "mkfs.ext4 (e2fsprogs) is not installed";
            return;
        }
        const QString bild = m_bild.filePath(QStringLiteral("ext4.img"));
        QFile f(bild);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(4 * 1024 * 1024)) {
            m_fehlt = "cannot create the image file";
            return;
        }
        f.close();
        // No blocks reserved for root: the tests run as root and would otherwise write on.
        if (QProcess::execute(mkfs, {"-q", "-F", "-m", "0", bild}) != 0
            || QProcess::execute(QStringLiteral("mount"), {"-o", "loop", bild, m_dir.path()}) != 0) {
            m_fehlt = "cannot make or loop-mount an ext4 image";
            return;
        }
        // A fresh ext4 holds lost+found; the tests look at what they create themselves.
        QDir(m_dir.path()).rmdir(QStringLiteral("lost+found"));
    }
    ~KleinesLaufwerk()
    {
        if (m_fehlt.empty())
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    KleinesLaufwerk(const KleinesLaufwerk&) = delete;
    KleinesLaufwerk& operator=(const KleinesLaufwerk&) = delete;

    /// Why the file system is not there; empty when it is mounted.
    [[nodiscard]] const std::string& fehlt() const { return m_fehlt; }
    [[nodiscard]] QString pfad(const QString& name) const { return m_dir.filePath(name); }
    /// Every entry of the top folder, hidden ones too.
    [[nodiscard]] QStringList eintraege() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    /// Fills the file system to the last byte.
    void fuelle()
    {
        // ext4 refuses a large file its last blocks (it keeps room for the file's extent tree)
        // while a small new file still fits: further files fill up until one gets no byte.
        const QByteArray block(1024, 'x');
        for (int n = 0;; ++n) {
            QFile f(pfad(QStringLiteral("fuellung%1").arg(n)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            while (f.write(block) == block.size()) {}
            while (f.write("x", 1) == 1) {}
            (void)::fsync(f.handle());
            if (f.size() == 0)
                break;
        }
    }
    void nurLesen()
    {
        ASSERT_EQ(
            ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }

private:
    QTemporaryDir m_bild;
    QTemporaryDir m_dir;
    std::string m_fehlt;
};

}  // namespace warmex::test

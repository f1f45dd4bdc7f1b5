// The service under the limits its unit sets that this machine can enforce without systemd:
// no memory both writable and executable (MemoryDenyWriteExecute=, by PR_SET_MDWE) and no
// system call of the group @resources (SystemCallFilter=~@resources, by a seccomp filter that
// ends the program at the first one). It runs on the emulator, shares its line, takes an
// attached reader's request and writes a day, and stops cleanly.
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpSocket>
#include <cstddef>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <vector>

#include "tests/freierport.h"
#include "tests/prozesse.h"

using namespace warmex::test;
using namespace Qt::StringLiterals;

#ifndef PR_SET_MDWE
#define PR_SET_MDWE 65
#define PR_GET_MDWE 66
#define PR_MDWE_REFUSE_EXEC_GAIN 1
#endif

namespace {

#if defined(__x86_64__)
constexpr unsigned Architektur = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned Architektur = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned Architektur = 0;
#endif

/// The system calls of systemd's @resources.
std::vector<long> ressourcenAufrufe()
{
    std::vector<long> n = {SYS_ioprio_set,        SYS_mbind,         SYS_migrate_pages,  SYS_move_pages,
                           SYS_sched_setaffinity, SYS_sched_setattr, SYS_sched_setparam, SYS_sched_setscheduler,
                           SYS_set_mempolicy,     SYS_setpriority,   SYS_setrlimit};
#ifdef SYS_nice
    n.push_back(SYS_nice);
#endif
#ifdef SYS_set_mempolicy_home_node
    n.push_back(SYS_set_mempolicy_home_node);
#endif
    return n;
}

std::vector<sock_filter> filter()
{
    std::vector<sock_filter> f;
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Architektur, 1, 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (const long nr : ressourcenAufrufe()) {
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(nr), 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    }
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return f;
}

}  // namespace

TEST(Haertung, DienstUnterDenGrenzenDerEinheit)
{
    if (Architektur == 0)
        GTEST_SKIP() << "no seccomp architecture known for this build";
    if (::prctl(PR_GET_MDWE, 0, 0, 0, 0) < 0)
        GTEST_SKIP() << "the kernel has no PR_SET_MDWE (Linux 6.3)";
    Datenwurzel a;
    ReglerProzess regler;
    ASSERT_TRUE(regler.start(
        {u"--link"_s, a.link, u"--push"_s, u"1"_s, u"--seed"_s, u"7"_s, u"--start"_s, u"2026-01-10T08:00:00"_s}));
    const std::vector<sock_filter> f = filter();
    const sock_fprog programm{static_cast<unsigned short>(f.size()), const_cast<sock_filter*>(f.data())};
    QProcess dienst;
    dienst.setChildProcessModifier([&programm] {
        // In the child, before the program starts: only system calls.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || ::prctl(PR_SET_MDWE, PR_MDWE_REFUSE_EXEC_GAIN, 0, 0, 0) != 0
            || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programm) != 0)
            ::_exit(99);
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, a.wurzel.filePath(u"config"_s));
    dienst.setProcessEnvironment(env);
    const int port = freierPort();
    dienst.start(qEnvironmentVariable("WARMEX_BIN"),
                 {u"--headless"_s, u"--port"_s, a.link, u"--data-dir"_s, a.wurzel.path(), u"--archive-at"_s, u"off"_s,
                  u"--share"_s, u"tcp://127.0.0.1:%1"_s.arg(port)});
    ASSERT_TRUE(dienst.waitForStarted(5000));
    QByteArray fehler;
    const auto sagt = [&](const QByteArray& teil) {
        return warteBis([&] { return (fehler += dienst.readAllStandardError()).contains(teil); }, 10000);
    };
    ASSERT_TRUE(sagt(" shared at ")) << fehler.toStdString() << " exit " << dienst.exitCode();
    // A reader over TCP asks for the archive: the day is written.
    QTcpSocket leser;
    leser.connectToHost(u"127.0.0.1"_s, quint16(port));
    ASSERT_TRUE(leser.waitForConnected(3000));
    warteBis([] { return false; }, 1200);
    leser.write("A\n");
    ASSERT_TRUE(leser.waitForBytesWritten(3000));
    EXPECT_TRUE(sagt("daily file ")) << fehler.toStdString();
    EXPECT_EQ(dienst.state(), QProcess::Running) << fehler.toStdString();
    dienst.terminate();
    ASSERT_TRUE(dienst.waitForFinished(10000));
    fehler += dienst.readAllStandardError();
    EXPECT_EQ(dienst.exitStatus(), QProcess::NormalExit) << fehler.toStdString();
    EXPECT_EQ(dienst.exitCode(), 0) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains("stopped by")) << fehler.toStdString();
}

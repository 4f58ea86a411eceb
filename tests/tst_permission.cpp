// A port the operator may not open: the message names a group to join only
// when joining it would help, and otherwise what an administrator can do.
// The console runs as an unprivileged user (setpriv) against a device that
// only its owner and group may use.

#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The child: opens `device` and prints the one box it shows.
int OpenAsUser(const QString& device)
{
    // The recorder stands in for the message box presenter, so the child can print each box's text
    // instead of showing it.
    RecordingPresenter boxes;
    gripper::SerialLink link;
    gripper::Session session(link);
    console::CMainDlg dlg(session, nullptr, &boxes);
    dlg.SetDlgItemText(console::IDC_PORT, device);
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(console::IDC_OPEN_PORT))->click();
    // All box texts go on one stdout line, joined by '|', for the parent to read back and trim.
    std::printf("%s\n", qPrintable(boxes.texts().join(QLatin1Char('|'))));
    // Exit code 1 means the port opened despite its mode; the parent requires 0, so the open must
    // be refused.
    return link.comm().GetPortOpen() ? 1 : 0;
}

}  // namespace

class PermissionTest : public QObject {
    Q_OBJECT

private slots:
    void deniedOpeningAdvisesOnlyAGroupThatHelps_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("joinAdvised");
        // Only this row expects the join advice: a non-root group with read and write. Root's
        // group, or a group that may only read, gets the administrator advice instead.
        QTest::newRow("group may read and write") << "dialout" << 0660 << true;
        QTest::newRow("owner only, root's group") << "root" << 0600 << false;
        QTest::newRow("root's group may read and write") << "root" << 0660 << false;
        QTest::newRow("group may only read") << "dialout" << 0640 << false;
    }
    void deniedOpeningAdvisesOnlyAGroupThatHelps()
    {
        QFETCH(QString, group);
        QFETCH(int, mode);
        QFETCH(bool, joinAdvised);
        // Root is needed to chown the pseudo-terminal and to start the child as another user.
        if (::getuid() != 0)
            QSKIP("needs root, to run the console as another user");
        const ::group* owner = ::getgrnam(qPrintable(group));
        QVERIFY(owner);
        PtyPair pty;
        // The device is owned by uid 0 and the row's group, with the row's mode, so only owner and
        // group may open it.
        QVERIFY(::chown(qPrintable(pty.slavePath()), 0, owner->gr_gid) == 0);
        QVERIFY(::chmod(qPrintable(pty.slavePath()), mode_t(mode)) == 0);

        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        // setpriv reruns this same binary as nobody with no supplementary groups, so the child is
        // never in the device's group.
        child.start(QStringLiteral("setpriv"),
                    {"--reuid=nobody", "--regid=nogroup", "--clear-groups", QCoreApplication::applicationFilePath(),
                     "--open-as-user", pty.slavePath()});
        QVERIFY(child.waitForFinished(20000));
        const QString shown = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        // The child's stderr is added to the failure message, to show why it failed.
        QVERIFY2(child.exitCode() == 0, qPrintable(shown + child.readAllStandardError()));
        QVERIFY2(shown.startsWith(pty.slavePath() + QStringLiteral(": ")), qPrintable(shown));
        if (joinAdvised) {
            QVERIFY2(shown.contains(QStringLiteral("没有使用该串口的权限")), qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("usermod -aG %1").arg(group)), qPrintable(shown));
        } else {
            QVERIFY2(!shown.contains(QStringLiteral("usermod")), qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("udev")), qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("用户组 %1").arg(group)), qPrintable(shown));
        }
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--open-as-user"));
    // With the flag and a device path after it, the process acts as the child and runs no tests.
    if (at >= 0 && at + 1 < args.size())
        return OpenAsUser(args.at(at + 1));
    PermissionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_permission.moc"

// A port the operator may not open: the message names the group to join.
// The console runs as an unprivileged user (setpriv) against a device that
// only its owner and group may use.

#include "ConsoleHarness.h"
#include "ControlIds.h"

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
    RecordingPresenter boxes;
    CMainDlg dlg(nullptr, &boxes);
    dlg.SetDlgItemText(IDC_PORT, device);
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_OPEN_PORT))->click();
    std::printf("%s\n", qPrintable(boxes.texts().join(QLatin1Char('|'))));
    return dlg.comm().GetPortOpen() ? 1 : 0;
}

}  // namespace

class PermissionTest : public QObject {
    Q_OBJECT

private slots:
    void deniedOpeningTellsWhichGroupToJoin()
    {
        if (::getuid() != 0)
            QSKIP("needs root, to run the console as another user");
        PtyPair pty;
        struct stat info {};
        QCOMPARE(::stat(qPrintable(pty.slavePath()), &info), 0);
        QVERIFY(::chmod(qPrintable(pty.slavePath()), 0660) == 0);
        const group* owner = ::getgrgid(info.st_gid);
        QVERIFY(owner);

        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral("setpriv"),
                    {"--reuid=nobody", "--regid=nogroup", "--clear-groups", QCoreApplication::applicationFilePath(),
                     "--open-as-user", pty.slavePath()});
        QVERIFY(child.waitForFinished(20000));
        const QString shown = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        QVERIFY2(child.exitCode() == 0, qPrintable(shown + child.readAllStandardError()));
        QVERIFY2(shown.startsWith(pty.slavePath() + QStringLiteral(": ")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("没有使用该串口的权限")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("usermod -aG %1").arg(QString::fromLocal8Bit(owner->gr_name))),
                 qPrintable(shown));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--open-as-user"));
    if (at >= 0 && at + 1 < args.size())
        return OpenAsUser(args.at(at + 1));
    PermissionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_permission.moc"

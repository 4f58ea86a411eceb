// The console program as a process: what it answers before its window
// opens (help, version, no display) and that it starts where a platform
// needs no display.

#include "VarnexVersion.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <functional>

namespace {

// Long enough for the console to answer, or to give up on a display that
// is not there (it waits 5 s).
constexpr int kRunningMs = 8000;

struct Run {
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString out;
    QString err;
};

// Runs the console with no display, with `environment` ("NAME=value")
// added; `meanwhile` runs once it has started. A console that is still
// running after a few seconds (its window open) is ended.
Run RunConsole(const QStringList& arguments, const QStringList& environment = {},
               const std::function<void()>& meanwhile = {})
{
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        variables.remove(QLatin1String(name));
    for (const QString& setting : environment)
        variables.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(variables);
    process.start(QStringLiteral(VARNEX_PATH), arguments);
    Run run;
    if (!process.waitForStarted())
        qFatal("varnex did not start");
    if (meanwhile)
        meanwhile();
    run.finished = process.waitForFinished(kRunningMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    } else {
        run.exitCode = process.exitCode();
        run.exitStatus = process.exitStatus();
    }
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// A display number that no X server uses now.
QString FreeDisplay()
{
    for (int n = 140; n < 200; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
    return QString();
}

}  // namespace

class AppStartTest : public QObject {
    Q_OBJECT

private slots:
    void answersBeforeAnyWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");  // what stdout starts with
        const QString version = QStringLiteral("varnex %1\n").arg(QLatin1String(kVarnexVersion));
        QTest::newRow("--help") << QStringList{"--help"} << "" << 0 << "Usage: varnex [options]\n";
        QTest::newRow("-h") << QStringList{"-h"} << "" << 0 << "Usage: varnex [options]\n";
        QTest::newRow("--help-all") << QStringList{"--help-all"} << "" << 0 << "Usage: varnex [options]\n";
        QTest::newRow("--version") << QStringList{"--version"} << "" << 0 << version;
        QTest::newRow("-v") << QStringList{"-v"} << "" << 0 << version;
        QTest::newRow("--version beside Qt's options")
            << QStringList{"-platform", "xcb", "--version"} << "" << 0 << version;
        QTest::newRow("no display") << QStringList() << "" << 1 << "";
        QTest::newRow("no display, xcb chosen") << QStringList() << "xcb" << 1 << "";
        QTest::newRow("no display, -platform xcb") << QStringList{"-platform", "xcb"} << "" << 1 << "";
        QTest::newRow("no display, a list of display platforms") << QStringList() << "wayland;xcb" << 1 << "";
        QTest::newRow("a Qt option that spells h") << QStringList{"-stylesheet", "none.qss"} << "" << 1 << "";
    }
    void answersBeforeAnyWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        const Run run = RunConsole(arguments, platform.isEmpty() ? QStringList() : QStringList{"QT_QPA_PLATFORM=" + platform});
        QVERIFY2(run.finished, qPrintable(run.err));
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(out.isEmpty() || run.out.startsWith(out), qPrintable(run.out));
        if (exitCode == 0) {
            QCOMPARE(run.err, QString());
            if (out.startsWith(QLatin1String("Usage")))
                QVERIFY2(run.out.contains(QLatin1String("--version")), qPrintable(run.out));
        } else {
            // One sentence on one line, that names what is missing.
            QCOMPARE(run.out, QString());
            QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
            QVERIFY2(run.err.startsWith(QLatin1String("varnex: no display")), qPrintable(run.err));
            QVERIFY2(run.err.contains(QLatin1String("DISPLAY")), qPrintable(run.err));
        }
    }

    // Tests and benchmarks run the console offscreen: it starts there without
    // a display, chosen either way.
    void startsWhereThePlatformNeedsNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");
        QTest::newRow("QT_QPA_PLATFORM=offscreen") << QStringList() << "offscreen";
        QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << "";
        QTest::newRow("--platform offscreen over xcb") << QStringList{"--platform", "offscreen"} << "xcb";
    }
    void startsWhereThePlatformNeedsNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        const Run run = RunConsole(arguments, platform.isEmpty() ? QStringList() : QStringList{"QT_QPA_PLATFORM=" + platform});
        QVERIFY2(!run.finished, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    }

    // An X server without -noreset (Xvfb as harnesses run it) refuses
    // connections while it resets after its last client has left, and while
    // it starts: the console waits for it instead of aborting, and keeps
    // it from resetting until it holds its own connection.
    void waitsForAnXDisplayThatIsStarting()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed");
        const QString display = FreeDisplay();
        QVERIFY(!display.isEmpty());
        QProcess server;
        // The server comes up a second after the console, which has looked
        // for it long before then.
        const Run run = RunConsole({}, {"DISPLAY=" + display}, [&] {
            QThread::msleep(1000);
            server.start(xvfb, {display, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        });
        server.kill();
        server.waitForFinished();
        QVERIFY2(!run.finished, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    }

    void saysSoWhenNoXServerAnswers()
    {
        const QString display = FreeDisplay();
        QVERIFY(!display.isEmpty());
        const Run run = RunConsole({}, {"DISPLAY=" + display});
        QVERIFY2(run.finished, qPrintable(run.err));
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("varnex: cannot connect to the X display %1; is its server running?\n").arg(display));
    }
};

QTEST_GUILESS_MAIN(AppStartTest)
#include "tst_app_start.moc"

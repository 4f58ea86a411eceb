// The serial link's port on real pseudo-terminals: what it reports about a
// device it cannot use, that a refused opening leaves nothing open, and that
// a frame sent at once is with the device when Send returns.

#include "link/SerialLink.h"
#include "protocol/LineConstants.h"
#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"
#include "support/PtyPair.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <dlfcn.h>
#include <memory>
#include <termios.h>

// A tty that refuses one speed: every other call goes to the C library.
// Nothing else stands in for a device whose line settings fail after it has
// opened, since a pseudo-terminal takes any settings.
constexpr speed_t kRefusedSpeed = B57600;
extern "C" int tcsetattr(int fd, int action, const termios* settings)
{
    using Real = int (*)(int, int, const termios*);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "tcsetattr"));
    if (::cfgetospeed(settings) == kRefusedSpeed) {
        errno = EINVAL;
        return -1;
    }
    return real(fd, action, settings);
}

using Kind = serial::PortProblem::Kind;
Q_DECLARE_METATYPE(serial::PortProblem::Kind)

namespace {

// Opens `device` and returns what the refusal said; fails the test when the
// opening is not refused.
serial::CommError RefusalOf(gripper::SerialLink& link, const QString& device)
{
    try {
        link.Open(serial::PortEntry{QStringLiteral("device"), device});
    } catch (const serial::CommError& error) {
        return error;
    }
    return serial::CommError(serial::CommError::Kind::Refused, QStringLiteral("the opening was not refused"));
}

// A link at a path of more than 250 characters.
QString LongLinkTo(const QTemporaryDir& dir, const QString& target)
{
    const QString folder = dir.path() + QLatin1Char('/') + QString(120, QLatin1Char('d'));
    QDir().mkpath(folder);
    const QString link = folder + QLatin1Char('/') + QString(140, QLatin1Char('l'));
    QFile::link(target, link);
    return link;
}

}  // namespace

class SerialControlTest : public QObject {
    Q_OBJECT

private slots:
    void refusalSaysWhatHappenedToTheDevice_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<serial::PortProblem::Kind>("kind");
        QTest::addColumn<bool>("hasReason");
        QTest::newRow("no such device") << "missing" << Kind::Missing << true;
        QTest::newRow("a link whose device went away") << "dangling link" << Kind::Gone << false;
        QTest::newRow("a pseudo-terminal that hung up") << "hung up" << Kind::Missing << true;
        QTest::newRow("held by another program") << "held" << Kind::Busy << true;
        QTest::newRow("not a serial device") << "/dev/null" << Kind::Other << true;
    }
    void refusalSaysWhatHappenedToTheDevice()
    {
        QFETCH(QString, setup);
        QFETCH(serial::PortProblem::Kind, kind);
        QFETCH(bool, hasReason);
        QTemporaryDir dir;
        auto pty = std::make_unique<PtyPair>();
        gripper::SerialLink holder;
        QString device;
        if (setup == QLatin1String("missing")) {
            device = QStringLiteral("/dev/ttyVARNEX404");
        } else if (setup == QLatin1String("dangling link")) {
            device = dir.filePath(QStringLiteral("ttySIMGONE"));
            QVERIFY(QFile::link(pty->slavePath(), device));
            pty.reset();
        } else if (setup == QLatin1String("hung up")) {
            device = pty->slavePath();
            pty->CloseMaster();
        } else if (setup == QLatin1String("held")) {
            device = pty->slavePath();
            holder.Open(serial::PortEntry{QStringLiteral("pty"), device});
        } else {
            device = setup;
        }

        gripper::SerialLink link;
        const serial::CommError error = RefusalOf(link, device);
        QVERIFY2(error.problem().has_value(), qPrintable(error.description()));
        QCOMPARE(error.problem()->kind, kind);
        QCOMPARE(error.problem()->device, device);
        QCOMPARE(!error.problem()->reason.isEmpty(), hasReason);
        QVERIFY(link.openDevice().isEmpty());
    }

    void linkWithALongPathOpensItsDevice()
    {
        QTemporaryDir dir;
        PtyPair pty;
        const QString link = LongLinkTo(dir, pty.slavePath());
        QVERIFY(link.size() > 250);
        gripper::SerialLink serialLink;
        serialLink.Open(serial::PortEntry{QStringLiteral("long"), link});
        QCOMPARE(serialLink.openDevice(), link);
        serialLink.Send("ok");
        QCOMPARE(pty.Read(2), QByteArray("ok"));

        // The same device by its own path is the same port, held.
        gripper::SerialLink other;
        QCOMPARE(RefusalOf(other, pty.slavePath()).problem()->kind, Kind::Busy);
    }

    void refusedLineSettingsLeaveThePortClosed()
    {
        PtyPair pty;
        gripper::SerialLink link;
        link.SetLineSettings(QStringLiteral("57600,n,8,1"));
        const serial::CommError error = RefusalOf(link, pty.slavePath());
        QCOMPARE(error.kind(), serial::CommError::Kind::Refused);
        QVERIFY2(link.openDevice().isEmpty(), qPrintable(error.description()));

        // Nothing is left holding the device.
        gripper::SerialLink next;
        next.Open(serial::PortEntry{QStringLiteral("pty"), pty.slavePath()});
        QCOMPARE(next.openDevice(), pty.slavePath());
    }

    void consoleShowsARefusedOpeningWithNothingOpen()
    {
        ConsoleHarness h;
        h.link().SetLineSettings(QStringLiteral("57600,n,8,1"));
        h.SetText(console::IDC_PORT, h.pty().slavePath());
        h.Click(console::IDC_OPEN_PORT);
        QCOMPARE(h.boxes().shown.size(), 1);
        QCOMPARE(h.boxes().shown[0].style, ui::BoxStyle::Stop);
        QCOMPARE(h.Text(console::IDC_OPEN_PORT), QStringLiteral("打开串口"));
        QVERIFY(h.link().openDevice().isEmpty());
    }

    void outputReturnsOnceTheDeviceHasTheBytes()
    {
        PtyPair pty;
        gripper::SerialLink link;
        link.Open(serial::PortEntry{QStringLiteral("pty"), pty.slavePath()});
        const QByteArray frame(256, 'F');
        link.Send(frame);
        // No event loop has run: the bytes are at the far side already.
        QCOMPARE(pty.Read(frame.size()), frame);
    }

    void deviceThatTakesNoMoreBytesRefusesTheOutput()
    {
        PtyPair pty;  // nobody reads its master: it fills up
        gripper::SerialLink link;
        link.Open(serial::PortEntry{QStringLiteral("pty"), pty.slavePath()});
        const QByteArray frame(256, 'F');
        int accepted = 0;
        bool refused = false;
        QElapsedTimer refusedAfter;
        while (accepted < 10000 && !refused) {
            // Each frame the gap behind the one before: it goes at once.
            QTest::qSleep(protocol::kFrameGapMs);
            refusedAfter.start();
            try {
                link.Send(frame);
                ++accepted;
            } catch (const serial::CommError& error) {
                QCOMPARE(error.kind(), serial::CommError::Kind::Refused);
                QCOMPARE(error.description(), QStringLiteral("Timeout while sending: the device took no bytes"));
                QVERIFY(!error.problem());
                QVERIFY(refusedAfter.elapsed() >= gripper::SerialLink::kOutputDeadlineMs);
                refused = true;
            }
        }
        QVERIFY(refused);
        QCOMPARE(link.openDevice(), pty.slavePath());

        // What did not go out in time never goes out later; the line takes
        // the next output.
        const QByteArray late = pty.Drain();
        QVERIFY(late.count('F') <= qsizetype{accepted} * frame.size());
        QTest::qSleep(protocol::kFrameGapMs);
        link.Send("end");
        QCOMPARE(pty.Read(3), QByteArray("end"));
    }
};

QTEST_MAIN(SerialControlTest)
#include "tst_serial_control.moc"

// The port list follows the ports as they come and go, without opening any
// of them and without touching what the operator typed or picked; it lists
// only the simulator ports that a running simulator publishes; its drop-down
// is wide enough for every name; a lost simulator port that is published
// again is reopened by itself.

#include "support/ConsoleHarness.h"
#include "console/ControlIds.h"
#include "serial/DevicePath.h"
#include "serial/PortDiscovery.h"
#include "portdir/PublishedPorts.h"
#include "support/SimProcess.h"
#include "sim/port/PortPublication.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace console;

namespace {

QComboBox* PortField(ConsoleHarness& h)
{
    return qobject_cast<QComboBox*>(h.dlg().GetDlgItem(IDC_PORT));
}

// The operator opens the port list and closes it again.
void DropDown(ConsoleHarness& h)
{
    QTest::keyClick(PortField(h), Qt::Key_F4);
    PortField(h)->hidePopup();
}

bool Listed(ConsoleHarness& h, const QString& name)
{
    return PortField(h)->findText(name, Qt::MatchExactly) >= 0;
}

// Opens the port published under `name`, picked from the list.
void OpenListed(ConsoleHarness& h, const QString& name)
{
    DropDown(h);
    PortField(h)->setCurrentIndex(PortField(h)->findText(name, Qt::MatchExactly));
    h.Click(IDC_OPEN_PORT);
    QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("关闭串口"));
}

// A link made by hand in the published-ports folder, removed with the
// object.
class HandMadeLink {
public:
    HandMadeLink(const QString& name, const QString& target)
        : m_path(QString::fromStdString(portdir::PublishedPortsFolder()) + QLatin1Char('/') + name)
    {
        std::string error;
        if (!portdir::EnsurePublishedPortsFolder(&error) || !QFile::link(target, m_path))
            qFatal("cannot make the link %s", qPrintable(m_path));
    }
    ~HandMadeLink() { QFile::remove(m_path); }

    QString path() const { return m_path; }

private:
    QString m_path;
};

// A device published under a name by a running publisher (this process), as
// the simulator publishes its port; withdrawn with the object.
class Published {
public:
    Published(const QString& name, const QString& device)
    {
        std::string error;
        if (!m_publication.Publish(name.toStdString(), device.toStdString(), &error))
            qFatal("cannot publish %s: %s", qPrintable(name), error.c_str());
    }

private:
    simport::PortPublication m_publication;
};

}  // namespace

class PortListTest : public QObject {
    Q_OBJECT

private slots:
    void portsThatComeAndGoAreSeenWhenTheListOpens()
    {
        ConsoleHarness h;
        QVERIFY(!Listed(h, QStringLiteral("SIMLATE")));
        auto sim = std::make_unique<SimProcess>(QStringLiteral("SIMLATE"));
        DropDown(h);
        QVERIFY(Listed(h, QStringLiteral("SIMLATE")));
        const QString tip = PortField(h)->itemData(PortField(h)->findText(QStringLiteral("SIMLATE")), Qt::ToolTipRole)
                                .toString();
        QVERIFY2(tip.contains(serial::RealDevicePath(sim->linkPath())), qPrintable(tip));

        sim.reset();
        DropDown(h);
        QVERIFY(!Listed(h, QStringLiteral("SIMLATE")));
    }

    void refreshKeepsWhatTheOperatorTypedOrPicked_data()
    {
        QTest::addColumn<QString>("typed");  // empty: SIM5 picked from the list
        QTest::newRow("picked") << QString();
        QTest::newRow("typed") << QStringLiteral("/dev/ttyUSB");
        QTest::newRow("typed, naming a listed port") << QStringLiteral("SIM5");
    }
    void refreshKeepsWhatTheOperatorTypedOrPicked()
    {
        QFETCH(QString, typed);
        SimProcess five(QStringLiteral("SIM5"));
        ConsoleHarness h;
        if (typed.isEmpty())
            PortField(h)->setCurrentIndex(PortField(h)->findText(QStringLiteral("SIM5")));
        else
            h.SetText(IDC_PORT, typed);
        const QString shown = h.Text(IDC_PORT);
        const int picked = PortField(h)->currentIndex();

        SimProcess one(QStringLiteral("SIM1"));  // listed before SIM5
        DropDown(h);
        QVERIFY(Listed(h, QStringLiteral("SIM1")));
        QCOMPARE(h.Text(IDC_PORT), shown);
        if (picked >= 0)
            QCOMPARE(PortField(h)->itemText(PortField(h)->currentIndex()), QStringLiteral("SIM5"));
    }

    void buildingTheListOpensNoDevice()
    {
        SimProcess sim(QStringLiteral("SIMWATCHED"));
        const QString device = serial::RealDevicePath(sim.linkPath());
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, qPrintable(device), IN_OPEN) >= 0);
        auto opens = [watch] {
            char events[4096];
            return ::read(watch, events, sizeof events) > 0;
        };

        {
            ConsoleHarness h;
            QVERIFY(Listed(h, QStringLiteral("SIMWATCHED")));
            DropDown(h);
            serial::DiscoverPorts();
        }
        QVERIFY(!opens());

        // The watch does see an opening.
        ::close(::open(qPrintable(device), O_RDWR | O_NOCTTY | O_NONBLOCK));
        QVERIFY(opens());
        ::close(watch);
    }

    void lostPortThatComesBackIsReopenedAndPollingResumes()
    {
        auto sim = std::make_unique<SimProcess>(QStringLiteral("SIMBACK"));
        ConsoleHarness h;
        OpenListed(h, QStringLiteral("SIMBACK"));
        h.Click(IDC_POLL);
        const QString title = h.dlg().windowTitle();

        sim.reset();  // pulled
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes().shown.size(), 1, 5000);
        QCOMPARE(h.boxes().shown[0].style, ui::BoxStyle::Warning);
        QVERIFY2(h.boxes().shown[0].text.contains(QStringLiteral("自动重新打开")), qPrintable(h.boxes().shown[0].text));
        QVERIFY(h.dlg().windowTitle().contains(QStringLiteral("已断开")));
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("关闭串口"));
        QVERIFY(!h.dlg().isTimerRunning(TIMER_POLL));

        QSignalSpy received(&h.link(), &gripper::Link::BytesReceived);
        sim = std::make_unique<SimProcess>(QStringLiteral("SIMBACK"));  // plugged back
        QTRY_VERIFY_WITH_TIMEOUT(h.link().comm().GetPortOpen(), 5000);
        QVERIFY(h.dlg().isTimerRunning(TIMER_POLL));
        QTRY_VERIFY_WITH_TIMEOUT(received.count() > 0, 5000);  // the board answers the polls
        QCOMPARE(h.dlg().windowTitle(), title);
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("关闭串口"));
        QCOMPARE(h.boxes().shown.size(), 1);
    }

    // A link made by hand under the awaited name is not the simulator that
    // went away: it may lead to another board's port, and nothing is sent
    // there. The simulator itself is still awaited.
    void handMadeLinkUnderTheAwaitedNameIsNotReopened()
    {
        auto sim = std::make_unique<SimProcess>(QStringLiteral("SIMLOOK"));
        ConsoleHarness h;
        OpenListed(h, QStringLiteral("SIMLOOK"));
        h.Click(IDC_POLL);
        sim.reset();
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes().shown.size(), 1, 5000);
        const QString waiting = h.dlg().windowTitle();
        QVERIFY(waiting.contains(QStringLiteral("已断开")));

        PtyPair otherBoard;
        {
            HandMadeLink link(QStringLiteral("SIMLOOK"), otherBoard.slavePath());
            QTest::qWait(2500);  // the awaited port is looked for every second
            DropDown(h);
            QVERIFY(!Listed(h, QStringLiteral("SIMLOOK")));
            QVERIFY(!h.link().comm().GetPortOpen());
            QCOMPARE(otherBoard.Drain(), QByteArray());
            QCOMPARE(h.dlg().windowTitle(), waiting);
        }

        sim = std::make_unique<SimProcess>(QStringLiteral("SIMLOOK"));
        QTRY_VERIFY_WITH_TIMEOUT(h.link().comm().GetPortOpen(), 5000);
        QVERIFY(h.dlg().isTimerRunning(TIMER_POLL));
        QCOMPARE(h.boxes().shown.size(), 1);
    }

    // A port opened through a link made by hand cannot be known again when
    // it comes back: it is not awaited, and the operator is told to reopen it.
    void portOpenedThroughAHandMadeLinkIsNotAwaited()
    {
        auto board = std::make_unique<PtyPair>();
        HandMadeLink link(QStringLiteral("HANDMADE"), board->slavePath());
        ConsoleHarness h;
        h.SetText(IDC_PORT, link.path());
        h.Click(IDC_OPEN_PORT);
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("关闭串口"));
        const QString title = h.dlg().windowTitle();
        board.reset();
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes().shown.size(), 1, 5000);
        const QString said = h.boxes().shown[0].text;
        QVERIFY2(said.contains(QStringLiteral("再重新打开串口")), qPrintable(said));
        QCOMPARE(h.dlg().windowTitle(), title);
    }

    // Only names of letters, digits, '-', '_' and '.' are listed: a link
    // with any other name is ignored, never shown as it is.
    void badlyNamedLinkInTheFolderIsNotListed()
    {
        PtyPair device;
        const QStringList badNames = {QStringLiteral("SIM BAD"), QStringLiteral("SIM\x1b[2J"),
                                      QStringLiteral("SIM\nBAD"), QStringLiteral("端口")};
        std::vector<std::unique_ptr<HandMadeLink>> links;
        for (const QString& name : badNames)
            links.push_back(std::make_unique<HandMadeLink>(name, device.slavePath()));
        Published good(QStringLiteral("GOOD.link-1_a"), device.slavePath());

        QStringList discovered;
        for (const serial::PortEntry& port : serial::DiscoverPortsWithHeld())
            discovered << port.name;
        QVERIFY2(discovered.contains(QStringLiteral("GOOD.link-1_a")), qPrintable(discovered.join(' ')));
        ConsoleHarness h;
        QVERIFY(Listed(h, QStringLiteral("GOOD.link-1_a")));
        for (const QString& name : badNames) {
            QVERIFY2(!discovered.contains(name), qPrintable(name));
            QVERIFY2(!Listed(h, name), qPrintable(name));
        }
    }

    // A link in the ports folder that no running simulator publishes is
    // nobody's port, whatever it leads to: the console and `varnexctl
    // ports` list only what a live simulator publishes.
    void linksNobodyPublishesAreNotListed_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("link to /dev/null") << "/dev/null";
        QTest::newRow("link to a file") << "file";
        QTest::newRow("link to a folder") << "folder";
        QTest::newRow("link to a pseudo-terminal") << "pty";
    }
    void linksNobodyPublishesAreNotListed()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        PtyPair pty;
        QString to = target;
        if (target == QLatin1String("file")) {
            to = dir.filePath(QStringLiteral("file"));
            QFile file(to);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (target == QLatin1String("folder")) {
            to = dir.path();
        } else if (target == QLatin1String("pty")) {
            to = pty.slavePath();
        }
        HandMadeLink link(QStringLiteral("SIMSTRAY"), to);
        SimProcess live(QStringLiteral("SIMLIVE"));

        QStringList discovered;
        for (const serial::PortEntry& port : serial::DiscoverPortsWithHeld())
            discovered << port.name;
        QVERIFY2(discovered.contains(QStringLiteral("SIMLIVE")), qPrintable(discovered.join(' ')));
        QVERIFY2(!discovered.contains(QStringLiteral("SIMSTRAY")), qPrintable(discovered.join(' ')));
        ConsoleHarness h;
        DropDown(h);
        QVERIFY(Listed(h, QStringLiteral("SIMLIVE")));
        QVERIFY(!Listed(h, QStringLiteral("SIMSTRAY")));
    }

    // The field keeps its width in the dialog; its drop-down list is wide
    // enough that no listed name is cut short.
    void dropDownShowsLongNamesWhole()
    {
        PtyPair a;
        PtyPair b;
        Published longName(QStringLiteral("ACM-gripper-bench-left-station-0042.x"), a.slavePath());
        Published shortName(QStringLiteral("S1"), b.slavePath());
        ConsoleHarness h;
        h.dlg().show();
        const int fieldWidth = PortField(h)->width();
        PortField(h)->showPopup();
        QAbstractItemView* view = PortField(h)->view();
        QTRY_VERIFY(view->isVisible());
        for (int row = 0; row < PortField(h)->count(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            const QString name = PortField(h)->itemText(row);
            const int needed = view->sizeHintForIndex(index).width();
            QVERIFY2(view->visualRect(index).width() >= needed,
                     qPrintable(QStringLiteral("%1: %2 px shown, %3 needed")
                                    .arg(name)
                                    .arg(view->visualRect(index).width())
                                    .arg(needed)));
        }
        PortField(h)->hidePopup();
        QCOMPARE(PortField(h)->width(), fieldWidth);
    }

    void portClosedWhileGoneIsNotReopened()
    {
        auto sim = std::make_unique<SimProcess>(QStringLiteral("SIMSHUT"));
        ConsoleHarness h;
        OpenListed(h, QStringLiteral("SIMSHUT"));
        const QString title = h.dlg().windowTitle();
        sim.reset();
        QTRY_COMPARE_WITH_TIMEOUT(h.boxes().shown.size(), 1, 5000);
        h.Click(IDC_OPEN_PORT);
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("打开串口"));
        QCOMPARE(h.dlg().windowTitle(), title);

        sim = std::make_unique<SimProcess>(QStringLiteral("SIMSHUT"));
        QTRY_VERIFY_WITH_TIMEOUT((DropDown(h), Listed(h, QStringLiteral("SIMSHUT"))), 5000);
        QVERIFY(!h.link().comm().GetPortOpen());
        QCOMPARE(h.Text(IDC_OPEN_PORT), QStringLiteral("打开串口"));
        QCOMPARE(h.boxes().shown.size(), 1);
    }
};

QTEST_MAIN(PortListTest)
#include "tst_port_list.moc"

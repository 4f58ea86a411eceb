// The console for bench/estop_latency.sh, built as the application builds
// it (the dialog on a serial link, the trend and recording attached) and
// set up as an operator at the bench would have it: the given port open,
// status polling on, the hex log shown and the trend window open beside the
// console.
//
//   varnex-bench-estop-console /dev/pts/N [--slices-over MS]
//
// Once both windows are shown it prints one line for the benchmark's driver:
// "ready window=<X window id> button_x=<x> button_y=<y>" (the centre of
// 急停, in screen coordinates). With --slices-over, when it ends (SIGTERM),
// it reports on its error output the events that kept the window's thread
// longer than MS after that line: by receiver and event type, with the long
// events delivered inside them indented beneath.

#include "app/ConsoleAttachments.h"
#include "console/ControlIds.h"
#include "console/VarnexDlg.h"
#include "portlink/PortLink.h"
#include "session/Session.h"
#include "trend/TrendWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QSocketNotifier>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class SilentPresenter final : public ui::MessagePresenter {
public:
    void Show(QWidget*, const ui::BoxRequest& request) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
    }
};

// Times every event at the outermost level of delivery and keeps those
// longer than a threshold, by receiver class and event type.
class SliceTimingApp final : public QApplication {
public:
    using QApplication::QApplication;

    void SetThresholdMs(double ms) { m_thresholdNs = static_cast<qint64>(ms * 1e6); }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_thresholdNs <= 0)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const int depth = m_depth++;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 ns = clock.nsecsElapsed();
        if (ns >= m_thresholdNs) {
            // Events delivered inside a long one are indented under it.
            const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
            const std::string what = std::string(2 * static_cast<std::size_t>(depth), ' ')
                                     + receiver->metaObject()->className() + " "
                                     + (type ? type : std::to_string(int(event->type())).c_str());
            Slices& slices = m_slices[what];
            ++slices.count;
            slices.worstNs = std::max(slices.worstNs, ns);
            slices.totalNs += ns;
        }
        return result;
    }

    void Report() const
    {
        for (const auto& [what, slices] : m_slices)
            std::fprintf(stderr, "slice %s: count=%d worst_ms=%.1f total_ms=%.1f\n", what.c_str(), slices.count,
                         slices.worstNs / 1e6, slices.totalNs / 1e6);
    }

private:
    struct Slices {
        int count = 0;
        qint64 worstNs = 0;
        qint64 totalNs = 0;
    };
    qint64 m_thresholdNs = 0;
    int m_depth = 0;
    std::map<std::string, Slices> m_slices;
};

int g_termPipe[2] = {-1, -1};

void OnTerm(int)
{
    const char b = 1;
    (void)!write(g_termPipe[1], &b, 1);
}

void Click(console::CMainDlg& dlg, int id)
{
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))->click();
}

}  // namespace

int main(int argc, char** argv)
{
    SliceTimingApp app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument("device", "The serial device to open.");
    parser.addOption({"slices-over", "Report events that took longer than this.", "ms", "0"});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    // SIGTERM ends the console through its event loop, so the slices are
    // reported.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_termPipe) != 0)
        return 1;
    std::signal(SIGTERM, OnTerm);
    QSocketNotifier term(g_termPipe[0], QSocketNotifier::Read);

    SilentPresenter presenter;
    gripper::PortLink link;
    gripper::Session session(link);
    console::CMainDlg dlg(session, nullptr, &presenter);
    app::ConsoleAttachments attachments(session, dlg, &presenter);
    QObject::connect(&term, &QSocketNotifier::activated, &dlg, [&] {
        term.setEnabled(false);
        app.Report();
        QCoreApplication::exit(0);
    });
    // Modal, as the application runs it.
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg))
        return 1;
    attachments.trend().OpenTrendWindow();
    if (!QTest::qWaitForWindowExposed(attachments.trend().window()))
        return 1;
    QTest::qWait(200);  // placed with its own frame

    dlg.SetDlgItemText(console::IDC_PORT, parser.positionalArguments().constFirst());
    Click(dlg, console::IDC_OPEN_PORT);
    Click(dlg, console::IDC_DISPLAY);
    qobject_cast<QCheckBox*>(dlg.GetDlgItem(console::IDC_HEX_DISPLAY))->setChecked(true);
    Click(dlg, console::IDC_POLL);
    dlg.activateWindow();

    QWidget* estop = dlg.GetDlgItem(console::IDC_ESTOP);
    const QPoint centre = estop->mapToGlobal(estop->rect().center());
    std::printf("ready window=%llu button_x=%d button_y=%d\n", static_cast<unsigned long long>(dlg.winId()),
                centre.x(), centre.y());
    std::fflush(stdout);
    // Slices are timed from here on, under the driver's load.
    app.SetThresholdMs(parser.value("slices-over").toDouble());
    return app.exec();
}

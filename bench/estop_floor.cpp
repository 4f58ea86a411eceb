// The floor for bench/estop_latency.sh: a bare Qt window with one 急停
// button that writes the console's emergency-stop frame (board 1) to the
// serial device it is given, on F12 and on the button's press, with nothing
// else to do. What a press takes from the keyboard or mouse to the line here
// is what the X server, Qt and the machine cost any window.
//
//   varnex-bench-estop-floor /dev/pts/N
//
// Once its window is shown it prints one line for the benchmark's driver:
// "ready window=<X window id> button_x=<x> button_y=<y>" (the button's
// centre, in screen coordinates).

#include "protocol/FrameCodec.h"
#include "protocol/Protocol.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

class FloorWindow final : public QWidget {
public:
    explicit FloorWindow(int line)
        : m_line(line), m_frame(protocol::EncodeFrame(protocol::kCommandHeader, 1, protocol::CMD_ESTOP, {}))
    {
        setWindowTitle(QStringLiteral("floor"));
        m_button = new QPushButton(QStringLiteral("急停"), this);
        m_button->setFocusPolicy(Qt::NoFocus);
        connect(m_button, &QPushButton::pressed, this, [this] { Stop(); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_button);
        resize(200, 100);
    }

    QPoint buttonCentre() const { return m_button->mapToGlobal(m_button->rect().center()); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F12 && !event->isAutoRepeat())
            Stop();
    }

private:
    void Stop()
    {
        if (write(m_line, m_frame.data(), m_frame.size()) != static_cast<ssize_t>(m_frame.size()))
            std::perror("floor: write");
    }

    int m_line;
    std::vector<std::uint8_t> m_frame;
    QPushButton* m_button = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: varnex-bench-estop-floor DEVICE\n");
        return 2;
    }
    const int line = open(argv[1], O_RDWR | O_NOCTTY);
    if (line < 0) {
        std::perror(argv[1]);
        return 1;
    }
    termios settings{};
    if (tcgetattr(line, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(line, TCSANOW, &settings);
    }
    FloorWindow window(line);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.activateWindow();
    const QPoint centre = window.buttonCentre();
    std::printf("ready window=%llu button_x=%d button_y=%d\n", static_cast<unsigned long long>(window.winId()),
                centre.x(), centre.y());
    std::fflush(stdout);
    return app.exec();
}

#pragma once
// The console dialog over a serial link, as the application builds them, on
// a real pseudo-terminal, with its boxes recorded.

#include "console/VarnexDlg.h"
#include "link/SerialLink.h"
#include "support/Bytes.h"
#include "session/Session.h"
#include "support/PtyPair.h"
#include "support/RecordingPresenter.h"

#include <memory>

class ConsoleHarness {
public:
    // Where the console's message boxes go: recorded and dismissed at once,
    // or shown as the operator sees them.
    enum class Boxes { Recorded, Shown };

    explicit ConsoleHarness(Boxes boxes = Boxes::Recorded);

    gripper::SerialLink& link() { return *m_link; }
    gripper::Session& session() { return *m_session; }
    console::CMainDlg& dlg() { return *m_dlg; }
    PtyPair& pty() { return m_pty; }
    RecordingPresenter& boxes() { return m_boxes; }

    void Click(int id);
    void SetText(int id, const QString& text);
    QString Text(int id);

    // Types the pty's path into the port field and presses 打开串口.
    void OpenPort();
    // Plays bytes from the board and lets the console take them.
    void Receive(const QByteArray& bytes);
    // Lets the event loop run until every byte written has been taken
    // (fails the test when the console does not take them within seconds).
    void Settle();

private:
    RecordingPresenter m_boxes;
    PtyPair m_pty;
    std::unique_ptr<gripper::SerialLink> m_link;
    std::unique_ptr<gripper::Session> m_session;
    std::unique_ptr<console::CMainDlg> m_dlg;
};


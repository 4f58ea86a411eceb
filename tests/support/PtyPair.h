#pragma once
// A real pseudo-terminal for tests: the console opens the slave side by its
// path, the test plays the device on the master side.

#include <QByteArray>
#include <QString>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    QString slavePath() const { return m_slavePath; }

    // Bytes the console wrote: waits up to `timeoutMs` for `count` bytes.
    QByteArray Read(int count, int timeoutMs = 1000);
    // Bytes the console wrote while its event loop runs (timer ticks go
    // on): waits up to `timeoutMs` for at least `count` bytes.
    QByteArray AwaitWhileRunning(int count, int timeoutMs = 5000);
    // Everything that arrives within `quietMs`.
    QByteArray Drain(int quietMs = 50);
    // Bytes written by the device that no reader has taken yet.
    int Pending() const;
    // Plays bytes from the device; while the pty is full, the event loop
    // runs so that the console can take them.
    void Write(const QByteArray& bytes);
    // The device goes away: the master side closes.
    void CloseMaster();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

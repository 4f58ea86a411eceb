#pragma once
// The gripper link as its front ends see it: a port opened by name, the
// board address in use, frames sent one at a time, and what comes back.
//
// Listeners hear of every chunk of bytes written and read, of what became
// of each frame received, of each reply that was decoded, and of the port
// being opened, lost, back again, or refused.
//
// The namespace is not called `link`: that name is POSIX's link(2) in every
// file that includes <unistd.h>.

#include "protocol/FrameAssembler.h"
#include "protocol/ReplyStream.h"
#include "protocol/ResponseDecoder.h"
#include "serial/CommError.h"
#include "serial/PortDiscovery.h"
#include "serial/PortProblem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace gripper {

class Link : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens `port` at the line's settings; a port open before is closed
    // first. False when the port turned out to be open already (nothing was
    // opened anew). A refusal is reported by Refused and thrown on as the
    // serial::CommError it is.
    virtual bool Open(const serial::PortEntry& port) = 0;
    // Closes the port and stops awaiting a lost one.
    virtual void Close() = 0;
    // Opened and not closed since: a port that was lost stays open in this
    // sense until it is closed.
    virtual bool isOpen() const = 0;
    // The device path of the port while its device is open; empty otherwise.
    virtual QString openDevice() const = 0;
    // The lost port awaited until it comes back, if any.
    virtual std::optional<serial::PortEntry> awaitedPort() const = 0;

    // Replies are taken from this address (-1 before the first command:
    // matches no address byte).
    virtual int boardId() const = 0;
    virtual void SetBoardId(std::uint8_t id) = 0;

    // Sends one frame, keeping it the frame gap behind the one before unless
    // the board answered in between; an emergency stop goes ahead of frames
    // still waiting for their gap. A frame that can go at once is written
    // through before this returns, and a refusal of the line is then thrown
    // as serial::CommError. Frames still waiting when the port is closed or
    // lost are not sent.
    virtual void Send(const QByteArray& frame) = 0;

    // Returns once the frames sent so far have left this program for the
    // line, waiting at most `timeoutMs`: at once where Send writes them
    // through (a serial port; frames still waiting for their gap are not
    // waited for). Throws, as Send does, the refusal of one that was not
    // taken.
    virtual void WaitUntilSent(int timeoutMs) { Q_UNUSED(timeoutMs); }

    // Lists the ports now (PortsListed) and reopens an awaited port that has
    // come back.
    virtual void RefreshPorts() = 0;

signals:
    void BytesSent(const QByteArray& bytes);
    // The bytes read, in shares of at most a few hundred bytes (a large read
    // is taken over several turns of the event loop), each before any of it
    // is taken apart.
    void BytesReceived(const QByteArray& bytes);
    // The same bytes again, in parts, as the replies are taken from them:
    // the part before a byte that ends a frame comes before FrameEnded (and
    // ReplyDecoded) for that frame, so a listener that reacts to a reply
    // sees every byte before it first, and the byte that ended it after.
    // The view is valid while the signal is handled (connect directly).
    void BytesTaken(QByteArrayView bytes);
    void FrameEnded(protocol::FeedResult fate);
    void ReplyDecoded(int address, int code, const protocol::DecodedResponse& values);
    void Opened();
    // The device went away under the open port; `awaited` when it will be
    // reopened by itself once it comes back.
    void Lost(const serial::PortProblem& problem, bool awaited);
    // The awaited port is open again, with the same settings.
    void Back();
    void Refused(const serial::PortProblem& problem);
    // The ports found now: when devices came or went, and each second while
    // a lost port is awaited.
    void PortsListed(const QList<serial::PortEntry>& ports);

protected:
    // Reports bytes received, and the replies `replies` takes from them, as
    // the signals above say.
    void TakeReceived(const QByteArray& input, protocol::ReplyStream& replies);
    // Reports what became of one frame on the line.
    void ReportFrameEnd(const protocol::ReplyEvent& event);
    // A good reply came: called before it is reported.
    virtual void Answered() {}
};

}  // namespace gripper

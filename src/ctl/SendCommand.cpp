// send: a raw command body for firmware work. The header and checksum are
// added; every reply that comes within --timeout is printed.

#include "ctl/Failure.h"
#include "protocol/FrameCodec.h"
#include "ctl/FrameRecord.h"
#include "protocol/Protocol.h"
#include "ctl/Session.h"

#include <algorithm>
#include <cstdio>

namespace ctl {

int RunSend(Session& session)
{
    const CtlRequest& request = session.request;
    const std::vector<std::uint8_t>& body = request.body;
    if (body[1] != body.size() - 2)
        std::fprintf(stderr, "varnexctl: warning: LEN %u does not count the %zu bytes after it; sent as given\n",
                     unsigned{body[1]}, body.size() - 2);

    // Header, the body as given, and room for the checksum.
    std::vector<std::uint8_t> frame(2 + body.size() + 1);
    frame[0] = protocol::kCommandHeader.first;
    frame[1] = protocol::kCommandHeader.second;
    std::copy(body.begin(), body.end(), frame.begin() + 2);
    protocol::SealFrame(frame.data(), frame.size());
    session.line.Send(frame);

    if (body[0] == protocol::BOARD_ID_BROADCAST)
        return kExitDone;  // no board answers a broadcast
    const auto deadline = session.ReplyDeadline();
    int replies = 0;
    while (const auto reply = session.replies.Next(deadline)) {
        session.out.Write(FrameRecord(request.format, {FrameKind::Reply, reply->frame, reply->arrivedWall}));
        ++replies;
    }
    if (replies == 0)
        throw Failure(kExitNoReply, QStringLiteral("no reply within %1 ms").arg(request.timeoutMs));
    return kExitDone;
}

}  // namespace ctl

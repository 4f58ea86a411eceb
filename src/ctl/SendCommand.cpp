// send: a raw command body for firmware work. The header and checksum are
// added; every reply that comes within --timeout is printed.

#include "ctl/Failure.h"
#include "protocol/FrameCodec.h"
#include "ctl/FrameRecord.h"
#include "protocol/Protocol.h"
#include "ctl/CommandContext.h"

#include <algorithm>
#include <cstdio>

namespace ctl {

int RunSend(CommandContext& context)
{
    const CtlRequest& request = context.request;
    const std::vector<std::uint8_t>& body = request.body;
    if (body[1] != body.size() - 2)
        std::fprintf(stderr, "varnexctl: warning: LEN %u does not count the %zu bytes after it; sent as given\n",
                     unsigned{body[1]}, body.size() - 2);

    // Header, the body as given, and room for the checksum.
    QByteArray frame(qsizetype(2 + body.size() + 1), '\0');
    frame[0] = char(protocol::kCommandHeader.first);
    frame[1] = char(protocol::kCommandHeader.second);
    std::copy(body.begin(), body.end(), frame.begin() + 2);
    protocol::SealFrame(reinterpret_cast<std::uint8_t*>(frame.data()), std::size_t(frame.size()));
    context.SendFrame(frame);

    if (body[0] == protocol::BOARD_ID_BROADCAST)
        return kExitDone;  // no board answers a broadcast
    const auto deadline = context.ReplyDeadline();
    int replies = 0;
    while (const auto reply = context.replies.Next(deadline)) {
        context.out.Write(FrameRecord(request.format, {FrameKind::Reply, reply->frame, reply->arrivedWall}));
        ++replies;
    }
    if (replies == 0)
        throw Failure(kExitNoReply, QStringLiteral("no reply within %1 ms").arg(request.timeoutMs));
    return kExitDone;
}

}  // namespace ctl

/*
 * Builds a one-line caption from time, port and board, and paints it in a white strip above the
 * plot image. ImageCaption falls back to the entered board text when boardId is negative;
 * WithCaption sizes the strip from the application font.
 */
#include "trend/ImageCaption.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace trend {

QString ImageCaption(const QDateTime& when, const QString& device, int boardId, const QString& boardField)
{
    const QString port = device.isEmpty() ? QStringLiteral("串口未打开") : QStringLiteral("串口 %1").arg(device);
    const QString board = boardId >= 0 ? QStringLiteral("电路板 %1").arg(boardId)
                                       : QStringLiteral("电路板 %1（尚未发送命令）").arg(boardField);
    return QStringLiteral("%1　%2　%3").arg(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), port, board);
}

QImage WithCaption(const QImage& plot, const QString& caption)
{
    const QFont font = QGuiApplication::font();
    const QFontMetrics metrics(font);
    // The strip is one text line plus a third of its height above and below: with a 15 px line
    // height, margin is 5 and strip 25.
    const int margin = metrics.height() / 3;
    const int strip = metrics.height() + 2 * margin;
    QImage captioned(plot.width(), plot.height() + strip, QImage::Format_ARGB32_Premultiplied);
    captioned.fill(Qt::white);
    QPainter painter(&captioned);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRect line(margin, margin, plot.width() - 2 * margin, metrics.height());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(caption, Qt::ElideRight, line.width()));
    painter.drawImage(QPoint(0, strip), plot);
    return captioned;
}

}  // namespace trend

#include "trend/TrendImageFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace trend {

QString WithPngSuffix(const QString& path)
{
    return path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".png");
}

QString WritePngFile(const QImage& image, const QString& path)
{
    // A temporary file renamed over a device or a pipe would replace it.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile())
        return existing.isDir() ? QStringLiteral("这是一个文件夹") : QStringLiteral("这不是一个普通文件");

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter encoder(&buffer, "png");
    if (!encoder.write(image))
        return encoder.errorString();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write says nothing; the next one fails with the reason.
    for (qint64 done = 0; done < png.size();) {
        const qint64 n = file.write(png.constData() + done, png.size() - done);
        if (n <= 0)
            return file.errorString();
        done += n;
    }
    return file.commit() ? QString() : file.errorString();
}

}  // namespace trend

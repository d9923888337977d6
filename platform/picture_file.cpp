#include "picture_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace tamrin {

namespace {

// A NUL would cut the message short; show it as the symbol for NUL.
QString Printable(QString fileName) {
    return fileName.replace(QChar(u'\0'), QChar(u'\u2400'));
}

bool NamesFileInCurrentDirectory(const QString& fileName) {
    return !fileName.contains(u'/') && !fileName.contains(u'\\') &&
           !fileName.contains(QChar(u'\0'));
}

}  // namespace

FileCreateError::FileCreateError(const QString& fileName, const QString& reason)
    : std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                             .arg(Printable(fileName), reason)
                             .toStdString()) {}

QString WriteBmp(const PixelBuffer& picture, QIODevice& device) {
    const QImage image(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(),
                       picture.Height(), picture.BytesPerLine(), QImage::Format_RGB32);
    QImageWriter writer(&device, "bmp");
    if (!writer.write(image))
        return writer.errorString();
    return {};
}

QByteArray EncodeBmp(const PixelBuffer& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QString error = WriteBmp(picture, buffer);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    return bytes;
}

void SavePictureToFile(const PixelBuffer& picture, const QString& fileName) {
    if (!NamesFileInCurrentDirectory(fileName))
        throw FileCreateError(fileName,
                              QStringLiteral("A file name cannot hold \"/\", \"\\\" or NUL."));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw FileCreateError(fileName, file.errorString());
    const QString writeError = WriteBmp(picture, file);
    if (!writeError.isEmpty()) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : writeError;
        file.cancelWriting();
        throw FileCreateError(fileName, reason);
    }
    if (!file.commit())
        throw FileCreateError(fileName, file.errorString());
}

}  // namespace tamrin

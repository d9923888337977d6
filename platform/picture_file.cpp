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

// Why fileName names no file of the current directory, or nothing when it does one.
QString WhyNoFileHere(const QString& fileName) {
    if (fileName.contains(u'/') || fileName.contains(u'\\') || fileName.contains(QChar(u'\0')))
        return QStringLiteral("A file name cannot hold \"/\", \"\\\" or NUL.");
    // It has no UTF-8 form: the system would be given U+FFFD, the name of another file.
    if (!fileName.isValidUtf16())
        return QStringLiteral("A file name cannot hold an unpaired UTF-16 surrogate.");
    return {};
}

// A write can stop short (a file-size limit, a full disk) without an error; only writing the
// rest brings out the system's reason, which the file then reports.
bool WriteAll(QFileDevice& file, const QByteArray& bytes) {
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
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
    if (const QString why = WhyNoFileHere(fileName); !why.isEmpty())
        throw FileCreateError(fileName, why);

    // Encoded first and handed over in one write: the image writer alone writes row by row.
    QByteArray bytes;
    QBuffer encoded(&bytes);
    encoded.open(QIODevice::WriteOnly);
    if (const QString encodeError = WriteBmp(picture, encoded); !encodeError.isEmpty())
        throw FileCreateError(fileName, encodeError);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw FileCreateError(fileName, file.errorString());
    if (!WriteAll(file, bytes)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileCreateError(fileName, reason);
    }
    if (!file.commit())
        throw FileCreateError(fileName, file.errorString());
}

}  // namespace tamrin
